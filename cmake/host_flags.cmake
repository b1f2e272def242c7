# Flags shared by every piece of host code. Host code carries no runtime library: no exceptions,
# no RTTI, no static constructors, no thread-safe statics, SSE floating point.
add_library(kw_host_flags INTERFACE)
target_compile_options(kw_host_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables)

if(WIN32)
  # The game keeps only 4-byte stack alignment: never assume more on entry.
  target_compile_options(kw_host_flags INTERFACE
    -ffreestanding -fno-stack-protector -fno-tree-loop-distribute-patterns)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(kw_host_flags INTERFACE
      -march=pentium4 -mtune=generic -msse2 -mfpmath=sse -mincoming-stack-boundary=2)
  endif()
  # Test programs and tools that do use the C runtime link it statically, so no mingw DLL is needed.
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")
  set(KERBWICK_SYSTEM_LIBS kernel32 user32 gdi32 shell32 winmm advapi32)
endif()

if(KERBWICK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# One library per host folder: the sources that build everywhere, those that need the Windows build
# (the platform layer beneath them, or the game's 32-bit address space), and the libraries it calls.
# Every folder includes by path from host/.
function(kerbwick_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;WINDOWS_SOURCES;LIBS;WINDOWS_LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  set(libraries ${ARG_LIBS})
  if(WIN32)
    list(APPEND sources ${ARG_WINDOWS_SOURCES})
    # The compiler's own helpers (64-bit division, stack probes): host programs carry no C runtime.
    list(APPEND libraries ${ARG_WINDOWS_LIBS} gcc)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/host)
  target_link_libraries(${name} PUBLIC ${libraries} PRIVATE kw_host_flags)
endfunction()

# A freestanding Windows program on the host runtime: no C runtime, entry point ProcessEntry,
# loaded at 0x10000 with no relocations and the game-image placeholder as its first section.
function(kerbwick_freestanding_exe target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  target_link_libraries(${target} PRIVATE kw_host_flags ${ARG_LIBS} kw_runtime ${KERBWICK_SYSTEM_LIBS} gcc)
  target_link_options(${target} PRIVATE
    -nostdlib -Wl,-T,${PROJECT_SOURCE_DIR}/host/host.ld
    -Wl,-e,_ProcessEntry -Wl,--image-base,0x10000 -Wl,--disable-dynamicbase
    -Wl,--disable-reloc-section -Wl,--large-address-aware -Wl,--subsystem,windows)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/host.ld)
endfunction()
