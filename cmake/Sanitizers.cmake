# The safety-net builds. QPW_SANITIZE builds everything with AddressSanitizer (leak checks included) and
# UndefinedBehaviorSanitizer, every finding fatal; QPW_FUZZ builds the fuzz targets of fuzz/ with libFuzzer (clang).
option(QPW_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first finding" OFF)
option(QPW_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(QPW_SANITIZE AND QPW_FUZZ)
    message(FATAL_ERROR "QPW_SANITIZE and QPW_FUZZ each need a build folder of their own")
endif()

set(QPW_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(QPW_SANITIZE)
    add_compile_options(${QPW_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()
if(QPW_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QPW_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    # The code under test is instrumented for coverage; only the fuzz targets themselves link libFuzzer's main.
    add_compile_options(${QPW_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=address,undefined)
endif()

# Every program of a sanitized build carries the run-time options (and the leak suppressions) in itself, so that
# ctest, the build's own runs of the test programs and a run by hand all stop at the first finding alike.
function(qpw_sanitize_programs)
    if(NOT QPW_SANITIZE AND NOT QPW_FUZZ)
        return()
    endif()
    qpw_programs_below(${PROJECT_SOURCE_DIR} programs)
    foreach(program ${programs})
        target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
    endforeach()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/SanitizerOptions.cpp PROPERTIES
        COMPILE_DEFINITIONS QPW_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/cmake/lsan.supp"
        TARGET_DIRECTORY "${programs}")
endfunction()

function(qpw_programs_below dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        qpw_programs_below(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
