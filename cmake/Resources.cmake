# The files compiled into the plug-in, by the identifier the code uses for each.

set(ZUMBELO_SAMPLES
    temp_binary_data_9=resources/Kick1.wav
    temp_binary_data_16=resources/Snare.wav
    temp_binary_data_21=resources/Tom1.wav
    temp_binary_data_20=resources/Tom2.wav
    temp_binary_data_2=resources/Clap.wav
    temp_binary_data_3=resources/OH.wav
    temp_binary_data_11=resources/CH.wav
    temp_binary_data_7=resources/Crash.wav)

# The panel artwork and fonts, drawn by tools/ArtworkGenerator.cpp or copied from Debian's font packages.
set(ZUMBELO_BACKGROUND
    temp_binary_data_1=resources/background.png
    background_2x_png=resources/background@2x.png)

# The pictures the editor draws also come at twice the resolution (name@2x.png), for large window
# scales and dense screens. The play and stop keys are drawn at 2x too but nothing shows them, so
# they stay out of the binary.
set(ZUMBELO_SHARP_IMAGES knobb butup butdown ledoff ledofon ledon ledonon butof buton butonc butonb)

set(ZUMBELO_IMAGES
    resource_Images_knobb_png=Images/knobb.png
    resource_Images_butup_png=Images/butup.png
    resource_Images_butdown_png=Images/butdown.png
    resource_Images_ledoff_png=Images/ledoff.png
    resource_Images_ledofon_png=Images/ledofon.png
    resource_Images_ledon_png=Images/ledon.png
    resource_Images_ledonon_png=Images/ledonon.png
    resource_Images_butof_png=Images/butof.png
    resource_Images_buton_png=Images/buton.png
    resource_Images_butonc_png=Images/butonc.png
    resource_Images_butonb_png=Images/butonb.png
    resource_Images_playboff_png=Images/playboff.png
    resource_Images_playboffd_png=Images/playboffd.png
    resource_Images_playbon_png=Images/playbon.png
    resource_Images_playbond_png=Images/playbond.png
    resource_Images_stopb_png=Images/stopb.png
    resource_Images_stopbd_png=Images/stopbd.png
    resource_Images_arcade_ttf=Images/DSEG14Classic-Bold.ttf
    resource_Images_orbitronmedium_ttf=Images/Comfortaa-Bold.ttf)

foreach(name IN LISTS ZUMBELO_SHARP_IMAGES)
    list(APPEND ZUMBELO_IMAGES resource_Images_${name}_2x_png=Images/${name}@2x.png)
endforeach()

# Each generated pair is <name>.h / <name>.cpp in the build tree, made by zumbelo-embed.
function(zumbelo_embed target name namespace)
    set(outDir "${CMAKE_BINARY_DIR}/generated")
    set(header "${outDir}/${name}.h")
    set(source "${outDir}/${name}.cpp")
    set(arguments "")
    set(files "")

    foreach(entry IN LISTS ARGN)
        string(REPLACE "=" ";" parts "${entry}")
        list(GET parts 0 identifier)
        list(GET parts 1 file)
        list(APPEND arguments "${identifier}=${CMAKE_SOURCE_DIR}/${file}")
        list(APPEND files "${CMAKE_SOURCE_DIR}/${file}")
    endforeach()

    add_custom_command(OUTPUT "${header}" "${source}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${outDir}"
        COMMAND zumbelo-embed "${header}" "${source}" "${namespace}" ${arguments}
        DEPENDS zumbelo-embed ${files}
        COMMENT "Embedding ${name}"
        VERBATIM)

    target_sources(${target} PRIVATE "${source}")
    target_include_directories(${target} PUBLIC "${outDir}")
endfunction()

function(zumbelo_add_resources target)
    zumbelo_embed(${target} BinaryData BinaryData ${ZUMBELO_SAMPLES} ${ZUMBELO_BACKGROUND})
    zumbelo_embed(${target} Images - ${ZUMBELO_IMAGES})
endfunction()
