# Run at every build (cmake -P): the version text that the DLL's version resource, the hosts'
# --version and the package names carry. A build from the commit of the tag v<VERSION>, with
# nothing changed, carries VERSION itself; any other build says that it is no release, with the
# commit it was built from (VERSION-dev+g<commit>, and .dirty when tracked files differ from
# it; VERSION-dev outside a git checkout), so no two different DLLs carry the same version.
# The files are rewritten only when the text changes, so an unchanged tree links nothing again.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUT_DIR=... -P OrvVersion.cmake
find_package(Git QUIET)
set(text "${VERSION}-dev")
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=10 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE commit_rc ERROR_QUIET)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain
                          --untracked-files=no
                  OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" tag --points-at HEAD
                          "v${VERSION}"
                  OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_rc EQUAL 0 AND commit)
    if(tag STREQUAL "v${VERSION}" AND changes STREQUAL "")
      set(text "${VERSION}")
    else()
      set(text "${VERSION}-dev+g${commit}")
      if(NOT changes STREQUAL "")
        string(APPEND text ".dirty")
      endif()
    endif()
  endif()
endif()

file(MAKE_DIRECTORY "${OUT_DIR}")
file(WRITE "${OUT_DIR}/OrvVersion.h.new"
     "// Written by cmake/OrvVersion.cmake at each build.\n#define ORV_VERSION \"${text}\"\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUT_DIR}/OrvVersion.h.new"
                        "${OUT_DIR}/OrvVersion.h")
file(REMOVE "${OUT_DIR}/OrvVersion.h.new")
file(WRITE "${OUT_DIR}/version.txt.new" "${text}\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUT_DIR}/version.txt.new"
                        "${OUT_DIR}/version.txt")
file(REMOVE "${OUT_DIR}/version.txt.new")
