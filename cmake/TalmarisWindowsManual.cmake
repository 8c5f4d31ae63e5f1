# Renders the manual page as the plain text the Windows zip holds: what man
# shows on an 80-column terminal, for a system that has no man.
#   cmake -DGROFF=... -DPAGE=... -DOUTPUT=... -P TalmarisWindowsManual.cmake
#
# groff runs the pipeline man runs (preconv for UTF-8 input, tbl, the man
# macros with nroff's character fallbacks) for the ASCII device, at man's
# line length for 80 columns (78 ens, groff's default, stated so that no
# default can change it). grotty writes plain text: -c takes the old output
# format, which has no SGR escapes, and -b, -u and -o then drop the
# overstriking that format uses for bold, underlining and the rest, so that
# Notepad shows no backspaces. The register windows chooses the page's
# paragraphs for Windows: how to type the examples in PowerShell, and the
# version and further reading as the zip holds them. Any warning stops the
# build.
execute_process(
  COMMAND ${GROFF} -K utf-8 -t -mtty-char -man -Tascii -rLL=78n -rwindows=1 -P-cbuo ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} cleanly (status ${status}):\n${warnings}")
endif()
# Windows' own line ends, written once with the file.
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
