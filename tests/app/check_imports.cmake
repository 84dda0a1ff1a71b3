# The DLLs Kelvix.exe imports, in the order its import table names them, no
# function newer than Windows 2000 that it looks up instead, and its size.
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

# The DPI functions of Windows 8.1 and 10 are looked up when Kelvix runs: an
# import of one would keep it from starting on any older Windows.
foreach(newer GetDpiForWindow GetDpiForSystem GetSystemMetricsForDpi AdjustWindowRectExForDpi
              SystemParametersInfoForDpi SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext
              EnableNonClientDpiScaling SetProcessDpiAwareness GetDpiForMonitor)
  if(dump MATCHES "[ \t]${newer}\n")
    message(FATAL_ERROR "Kelvix.exe imports ${newer}, which older Windows lacks; look it up at run time")
  endif()
endforeach()

# Under 96 KiB, and nothing of the C++ runtime's exception and thread
# support: a guarded static or a throwing library call links it in and adds
# about 150 KB. Kelvix with its rate history window (readout, axes, offline
# store) and currency board is about 90 KB.
file(SIZE ${EXE} size)
if(size GREATER_EQUAL 98304)
  message(FATAL_ERROR "Kelvix.exe is ${size} bytes, not under 96 KiB (98304); did something pull in the C++ runtime's support?")
endif()
message(STATUS "size: ${size} bytes")
