# A text file for the Windows package, with CR LF line ends:
#   cmake -DINPUT=<file> -DOUTPUT=<file> [-DRENDERER=<mandoc or groff>] -P windows_text.cmake
# With RENDERER, INPUT is a manual page and OUTPUT its plain-text rendering:
# ASCII, without the backspace overstrikes of bold and underlined text.
if(RENDERER)
  get_filename_component(tool ${RENDERER} NAME)
  if(tool MATCHES "groff")
    # -c: no escape sequences; -b -o -u: no overstrikes either.
    set(command ${RENDERER} -man -Tascii -P-c -P-b -P-o -P-u ${INPUT})
  else()
    set(command ${RENDERER} -Tascii ${INPUT})
  endif()
  execute_process(COMMAND ${command} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${command} failed: ${result}")
  endif()
  string(ASCII 8 backspace)
  # Bold is "c<BS>c", underlined "_<BS>c": each character before a backspace goes.
  string(REGEX REPLACE ".${backspace}" "" text "${text}")
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
