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
    temp_binary_data_1=resources/background.png)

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
