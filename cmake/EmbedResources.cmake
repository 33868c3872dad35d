# Turns the add-on's resource files into one C++ source, so the module carries them
# as the host expects resources to travel with a module. A resource's name is its path below
# whichever of the roots holds it (the source folder, or the build's folder of generated pages).
function(quillmark_embed_resources out_file roots)
  set(files ${ARGN})
  # A ";" would split the command line, so the lists travel with "|" between their items.
  string(REPLACE ";" "|" file_arg "${files}")
  string(REPLACE ";" "|" root_arg "${roots}")
  add_custom_command(
    OUTPUT ${out_file}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_file} "-DROOTS=${root_arg}" "-DFILES=${file_arg}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    COMMENT "Embedding add-on resources"
    VERBATIM)
endfunction()

# One palette page in each language: DATA/<id>.html below generated_root, from the page source
# folder (page.html, the scripts in the order given, catalog.<lang>.json).
function(quillmark_build_page generated_root source_dir out_var)
  cmake_parse_arguments(PAGE "" "" "SCRIPTS;LANGUAGES" ${ARGN})
  set(scripts "")
  foreach(s IN LISTS PAGE_SCRIPTS)
    list(APPEND scripts ${source_dir}/${s})
  endforeach()
  string(REPLACE ";" "|" script_arg "${scripts}")
  set(outputs "")
  foreach(pair IN LISTS PAGE_LANGUAGES)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 id)
    list(GET pair 1 lang)
    set(out ${generated_root}/DATA/${id}.html)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${source_dir}/page.html "-DSCRIPTS=${script_arg}"
              -DCATALOG=${source_dir}/catalog.${lang}.json -DPAGE_LANG=${lang} -DOUT=${out}
              -P ${CMAKE_SOURCE_DIR}/cmake/BuildPageScript.cmake
      DEPENDS ${source_dir}/page.html ${scripts} ${source_dir}/catalog.${lang}.json
              ${CMAKE_SOURCE_DIR}/cmake/BuildPageScript.cmake
      COMMENT "Building page ${id}.html (${lang})"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
