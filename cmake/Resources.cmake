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
    zumbelo_embed(${target} BinaryData BinaryData ${ZUMBELO_SAMPLES})
endfunction()
