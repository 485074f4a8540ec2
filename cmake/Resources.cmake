# The files compiled into the plug-in, by the identifier the code uses for each.

# Kit 2's recordings (resources/<name>.wav), as zumbelo-kitgen writes them. The plug-in carries
# their frames ready to play at the two rates hosts run at most: their own, 44.1 kHz, and 48 kHz,
# converted at build time by the plug-in's own converter (zumbelo_store_samples).
set(ZUMBELO_SAMPLES Kick1 Snare Tom1 Tom2 Clap OH CH Crash)
set(ZUMBELO_STORED_RATES 44100 48000)

# The panel artwork and fonts, drawn by tools/ArtworkGenerator.cpp or copied from Debian's font packages.
set(ZUMBELO_BACKGROUND
    temp_binary_data_1=resources/background.png
    background_2x_png=resources/background@2x.png)

# The pictures the editor draws also come at twice the resolution (name@2x.png), for large window
# scales and dense screens. The stop keys are drawn at 2x too but nothing shows them, so they stay
# out of the binary.
set(ZUMBELO_SHARP_IMAGES knobb butup butdown ledoff ledofon ledon ledonon butof buton butonc butonb
    ledplay playboff playboffd playbon playbond)

set(ZUMBELO_IMAGES
    resource_Images_knobb_png=Images/knobb.png
    resource_Images_butup_png=Images/butup.png
    resource_Images_butdown_png=Images/butdown.png
    resource_Images_ledoff_png=Images/ledoff.png
    resource_Images_ledofon_png=Images/ledofon.png
    resource_Images_ledon_png=Images/ledon.png
    resource_Images_ledonon_png=Images/ledonon.png
    resource_Images_ledplay_png=Images/ledplay.png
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
    resource_Images_orbitronmedium_ttf=Images/Comfortaa-Bold.ttf
    resource_steps_png=resources/steps.png
    resource_steps_2x_png=resources/steps@2x.png)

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
        if(NOT IS_ABSOLUTE "${file}")
            set(file "${CMAKE_SOURCE_DIR}/${file}")
        endif()
        list(APPEND arguments "${identifier}=${file}")
        list(APPEND files "${file}")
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

# Each recording at each stored rate, as <name>_at<rate>=<file> entries in out_entries
# (tools/KitRates.cpp writes them).
function(zumbelo_store_samples out_entries)
    set(recordings "")
    set(entries "")

    foreach(name IN LISTS ZUMBELO_SAMPLES)
        list(APPEND recordings "${CMAKE_SOURCE_DIR}/resources/${name}.wav")
    endforeach()

    foreach(rate IN LISTS ZUMBELO_STORED_RATES)
        set(outDir "${CMAKE_BINARY_DIR}/generated/at${rate}")
        set(outputs "")

        foreach(name IN LISTS ZUMBELO_SAMPLES)
            list(APPEND outputs "${outDir}/${name}.f32")
            list(APPEND entries "${name}_at${rate}=${outDir}/${name}.f32")
        endforeach()

        add_custom_command(OUTPUT ${outputs}
            COMMAND ${CMAKE_COMMAND} -E make_directory "${outDir}"
            COMMAND zumbelo-kit-rates ${rate} "${outDir}" ${recordings}
            DEPENDS zumbelo-kit-rates ${recordings}
            COMMENT "Storing the factory kit's frames at ${rate} Hz"
            VERBATIM)
    endforeach()

    set(${out_entries} ${entries} PARENT_SCOPE)
endfunction()

function(zumbelo_add_resources target)
    zumbelo_store_samples(samples)
    zumbelo_embed(${target} BinaryData BinaryData ${samples} ${ZUMBELO_BACKGROUND})
    zumbelo_embed(${target} Images - ${ZUMBELO_IMAGES})
endfunction()
