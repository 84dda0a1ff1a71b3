# The DLLs Kelvix.exe imports, in the order its import table names them, and its size.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
string(REPLACE "DLL Name: " "" names "${names}")
set(expected "ADVAPI32.dll;GDI32.dll;KERNEL32.dll;msvcrt.dll;SHELL32.dll;USER32.dll")
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "Kelvix.exe imports ${names}; expected ${expected}")
endif()
message(STATUS "imports: ${names}")

# Nothing of the C++ runtime's exception and thread support: a guarded static
# or a throwing library call links it in and adds about 150 KB.
file(SIZE ${EXE} size)
if(size GREATER 65536)
  message(FATAL_ERROR "Kelvix.exe is ${size} bytes; something pulled in the C++ runtime's support (limit 65536)")
endif()
message(STATUS "size: ${size} bytes")
