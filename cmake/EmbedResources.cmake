# Turns the add-on's resource files into one C++ source, so the module carries them
# as the host expects resources to travel with a module.
function(quillmark_embed_resources out_file root)
  set(files ${ARGN})
  # A ";" would split the command line, so the list travels with "|" between its items.
  string(REPLACE ";" "|" file_arg "${files}")
  add_custom_command(
    OUTPUT ${out_file}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_file} -DROOT=${root} "-DFILES=${file_arg}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    COMMENT "Embedding add-on resources"
    VERBATIM)
endfunction()
