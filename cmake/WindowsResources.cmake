# The Windows program's resources: its icon (drawn from the same pictures as
# the Linux icon), its version information and its application manifest
# (integration/windows/replydeck.manifest.in), compiled by windres.
enable_language(RC)
find_program(RD_CONVERT convert NO_CMAKE_FIND_ROOT_PATH
             DOC "ImageMagick's convert, which packs the icon pictures into a .ico")

function(rd_windows_resources target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/replydeck.ico)
  set(pngs)
  foreach(size 16 24 32 48 64 256)
    list(APPEND pngs ${PROJECT_SOURCE_DIR}/assets/icon${size}.png)
  endforeach()
  if(RD_CONVERT)
    add_custom_command(OUTPUT ${ico} COMMAND ${RD_CONVERT} ${pngs} ${ico} DEPENDS ${pngs}
                       VERBATIM)
    set(RD_RC_ICON "1 ICON \"replydeck.ico\"")
  else()
    message(WARNING "ImageMagick's convert is missing: replydeck.exe gets no icon")
    set(ico)
    set(RD_RC_ICON "")
  endif()
  string(REPLACE "." "," RD_RC_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
  set(RD_MANIFEST_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/replydeck.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/integration/windows/replydeck.manifest.in ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/integration/windows/replydeck.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/replydeck.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/replydeck.rc PROPERTIES
                              OBJECT_DEPENDS "${ico};${manifest}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/replydeck.rc)
endfunction()
