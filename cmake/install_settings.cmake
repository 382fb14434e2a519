# Runs at install time (install(SCRIPT) in the top CMakeLists.txt, after the BRISCA_* values are
# set): writes Brisca.ini beside the installed editor, pointing at the installed demo data, and
# the desktop entry that starts that editor. The paths are those under the final prefix; DESTDIR
# only moves where the files land, as for every other installed file.

# The prefix as given to cmake --install --prefix, made absolute: the editor makes cfsdir its
# current folder, so a relative path in Brisca.ini would not lead back to the data.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${prefix}")
  get_filename_component(prefix "${prefix}" ABSOLUTE BASE_DIR "$ENV{PWD}")
endif()
function(brisca_installed_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
brisca_installed_path(bin_dir "${BRISCA_INSTALL_BINDIR}")
brisca_installed_path(data_dir "${BRISCA_INSTALL_DATADIR}")
brisca_installed_path(BRISCA_DEMO_DIR "${BRISCA_INSTALL_DEMO_DIR}")
# The print file is made empty by the editor when missing.
set(BRISCA_PRINT_FILE "${BRISCA_DEMO_DIR}/print.txt")

configure_file("${BRISCA_SOURCE_DIR}/data/demo/Brisca.ini.in" "${BRISCA_STAGING_DIR}/Brisca.ini"
               @ONLY NEWLINE_STYLE CRLF)
file(INSTALL DESTINATION "${bin_dir}" TYPE FILE FILES "${BRISCA_STAGING_DIR}/Brisca.ini")

if(BRISCA_INSTALL_DESKTOP_ENTRY)
  # Exec takes a quoted argument with ", `, $ and \ escaped, % doubled; the key's value then
  # escapes every \ once more.
  set(exec "${bin_dir}/${BRISCA_PROGRAM_NAME}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(BRISCA_DESKTOP_EXEC "\"${exec}\"")
  # An absolute icon path works for any prefix, also one outside the icon theme's search path.
  set(icon "${data_dir}/icons/hicolor/scalable/apps/brisca.svg")
  string(REPLACE "\\" "\\\\" BRISCA_DESKTOP_ICON "${icon}")
  configure_file("${BRISCA_SOURCE_DIR}/data/desktop/brisca.desktop.in"
                 "${BRISCA_STAGING_DIR}/brisca.desktop" @ONLY NEWLINE_STYLE UNIX)
  file(INSTALL DESTINATION "${data_dir}/applications" TYPE FILE
       FILES "${BRISCA_STAGING_DIR}/brisca.desktop")
endif()
