# Embeds each *.js file of a source folder into the program as a NUL-terminated
# byte array, so the script stays a readable file in the tree. For foo.js the
# generated header generated/<folder>/foo_js.inc holds the initialiser of
#   const char kFooJs[] = { #include "<folder>/foo_js.inc" };
function(embed_text_files target folder)
  get_filename_component(folder_name ${folder} NAME)
  file(GLOB texts CONFIGURE_DEPENDS ${folder}/*.js)
  set(out_dir ${CMAKE_BINARY_DIR}/generated/${folder_name})
  foreach(text ${texts})
    get_filename_component(stem ${text} NAME_WE)
    set(out ${out_dir}/${stem}_js.inc)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${text} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
      DEPENDS ${text} ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
