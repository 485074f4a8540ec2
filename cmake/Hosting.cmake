# The hosting side: a second build of the JUCE modules, set up to load plug-ins (VST3 and LV2,
# and CLAP through a host of our own) rather than to be one. The plug-in itself must never see these settings, so they live on a
# library of their own that the render tool and the end-to-end tests link.

add_library(zumbelo-host STATIC
    tools/host/PluginHost.cpp
    tools/host/MidiRendering.cpp
    tools/host/TempoMap.cpp
    tools/host/ClapHost.cpp
    tools/host/ClapPluginInstance.cpp)

find_path(ZUMBELO_CLAP_INCLUDE_DIR clap/entry.h PATHS /usr/share/dpf/distrho/src NO_DEFAULT_PATH REQUIRED)
target_include_directories(zumbelo-host SYSTEM PUBLIC ${ZUMBELO_CLAP_INCLUDE_DIR})

target_compile_definitions(zumbelo-host
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0)

target_include_directories(zumbelo-host PUBLIC tools/host)
target_include_directories(zumbelo-host SYSTEM PUBLIC plugin/clap/api)

target_link_libraries(zumbelo-host
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
    PUBLIC
        PkgConfig::SYSTEM_CODECS
        juce::juce_recommended_config_flags
        ${CMAKE_DL_LIBS})

zumbelo_strict_warnings(tools/host/PluginHost.cpp tools/host/MidiRendering.cpp tools/host/TempoMap.cpp tools/host/ClapHost.cpp tools/host/ClapPluginInstance.cpp)

# Programs that host the plug-in link this library and see the JUCE modules through its
# settings, without compiling the modules again.
function(zumbelo_use_host target)
    target_link_libraries(${target} PRIVATE zumbelo-host)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:zumbelo-host,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:zumbelo-host,COMPILE_DEFINITIONS>)
endfunction()
