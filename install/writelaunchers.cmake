# Run by cmake --install after the program, the help page and the icons:
# writes the command that starts Taktomat in its program folder, the menu
# entry and the uninstall script, with the absolute paths of this install,
# and installs them so that they land in install_manifest.txt as well.
#
# Set by the install rule: TAKTOMAT_BINDIR, TAKTOMAT_DATADIR,
# TAKTOMAT_PROGRAM_DIR (relative to the prefix, or absolute),
# TAKTOMAT_TEMPLATES (this folder), TAKTOMAT_STAGING (a build folder).

function(taktomat_absolute out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# A word for sh: in single quotes, each ' written as '\''.
function(taktomat_sh_quote out text)
    string(REPLACE "'" "'\\''" text "${text}")
    set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A program path for the Exec key of a desktop entry: bare if it holds no
# reserved character, else in double quotes with " ` $ \ escaped; then the
# escapes of a desktop entry string (\ as \\) and of Exec (% as %%).
function(taktomat_exec_quote out text)
    if(text MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" text "${text}")
        set(text "\"${text}\"")
    endif()
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "%" "%%" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A desktop entry string: \ as \\.
function(taktomat_desktop_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

taktomat_absolute(bin_dir "${TAKTOMAT_BINDIR}")
taktomat_absolute(data_dir "${TAKTOMAT_DATADIR}")
taktomat_absolute(program_dir "${TAKTOMAT_PROGRAM_DIR}")
set(command "${bin_dir}/taktomat")
foreach(path IN ITEMS "${command}" "${program_dir}")
    if(path MATCHES "[\n\r]")
        message(FATAL_ERROR "Taktomat cannot be installed into a folder whose name holds a line break: ${path}")
    endif()
endforeach()

file(REMOVE_RECURSE "${TAKTOMAT_STAGING}")

# The command: into the program folder, then the program in its place.
taktomat_sh_quote(PROGRAM_DIR_SH "${program_dir}")
configure_file("${TAKTOMAT_TEMPLATES}/taktomat.sh.in" "${TAKTOMAT_STAGING}/bin/taktomat" @ONLY)
file(INSTALL "${TAKTOMAT_STAGING}/bin/taktomat" DESTINATION "${bin_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)

# The menu entry runs the command, so both start the program with the same files.
taktomat_exec_quote(EXEC "${command}")
taktomat_desktop_string(TRY_EXEC "${command}")
taktomat_desktop_string(PATH "${program_dir}")
configure_file("${TAKTOMAT_TEMPLATES}/taktomat.desktop.in" "${TAKTOMAT_STAGING}/taktomat.desktop" @ONLY)
file(INSTALL "${TAKTOMAT_STAGING}/taktomat.desktop" DESTINATION "${data_dir}/applications")

# The uninstall script removes what this install has put down, itself
# included, and nothing else.
set(uninstall "${program_dir}/uninstall")
set(FILES_SH "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES ITEMS "${uninstall}")
    taktomat_sh_quote(quoted "${file}")
    string(APPEND FILES_SH "    ${quoted} \\\n")
endforeach()
configure_file("${TAKTOMAT_TEMPLATES}/uninstall.sh.in" "${TAKTOMAT_STAGING}/uninstall" @ONLY)
file(INSTALL "${TAKTOMAT_STAGING}/uninstall" DESTINATION "${program_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
