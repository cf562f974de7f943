cmake_policy(SET CMP0007 NEW)
# The window's thread never runs its events from inside a handler: no file of the program's
# libraries (plain code and window code alike) calls processEvents or makes a local QEventLoop.
# Long work runs on workers, tools run through QProcess signals.
set(offenders "")
foreach(folder base app browse catalogue detect annotate training)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file ${files})
        file(STRINGS "${file}" lines REGEX "processEvents|QEventLoop")
        foreach(line ${lines})
            list(APPEND offenders "${file}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n" text)
    message(FATAL_ERROR "Window code runs events inside a handler:\n${text}")
endif()
