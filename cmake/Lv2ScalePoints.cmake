# JUCE writes the LV2 description (dsp.ttl) in a post-build step of each LV2 target, with the scale
# points of stepped parameters at normalised values. zumbelo-lv2-scalepoints puts them at the
# parameters' real values. POST_BUILD commands run in the order they were added, and JUCE added
# its own when juce_add_plugin made the target, so this one runs on the freshly written file.

add_executable(zumbelo-lv2-scalepoints tools/Lv2ScalePoints.cpp)
target_link_libraries(zumbelo-lv2-scalepoints PRIVATE juce::juce_recommended_warning_flags)

foreach(lv2_target Zumbelo_LV2 ZumbeloMulti_LV2)
    add_dependencies(${lv2_target} zumbelo-lv2-scalepoints)

    add_custom_command(TARGET ${lv2_target} POST_BUILD
        COMMAND zumbelo-lv2-scalepoints "$<TARGET_FILE_DIR:${lv2_target}>/dsp.ttl"
        COMMENT "Putting the LV2 scale points at their parameters' real values"
        VERBATIM)
endforeach()
