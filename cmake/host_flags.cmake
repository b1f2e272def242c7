# Flags shared by every piece of host code. Host code carries no runtime library: no exceptions,
# no RTTI, no static constructors, no thread-safe statics, SSE floating point.
add_library(kw_host_flags INTERFACE)
target_compile_options(kw_host_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables)

if(WIN32)
  # The game keeps only 4-byte stack alignment: never assume more on entry.
  target_compile_options(kw_host_flags INTERFACE
    -ffreestanding -fno-stack-protector -fno-tree-loop-distribute-patterns -march=pentium4 -mtune=generic
    -msse2 -mfpmath=sse -mincoming-stack-boundary=2)
  # Test programs and tools that do use the C runtime link it statically, so no mingw DLL is needed.
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")
  set(KERBWICK_SYSTEM_LIBS kernel32 user32 gdi32 shell32 winmm advapi32)
endif()

if(KERBWICK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A freestanding Windows program on the host runtime: no C runtime, entry point ProcessEntry,
# loaded at 0x10000 with no relocations and the game-image placeholder as its first section.
function(kerbwick_freestanding_exe target)
  get_property(host_libraries GLOBAL PROPERTY KERBWICK_HOST_LIBRARIES)
  # The host's libraries call each other in every direction: link them as one group.
  target_link_libraries(${target} PRIVATE kw_host_flags
    -Wl,--start-group ${host_libraries} kw_runtime kw_portable -Wl,--end-group ${KERBWICK_SYSTEM_LIBS} gcc)
  target_link_options(${target} PRIVATE
    -nostdlib -Wl,-T,${PROJECT_SOURCE_DIR}/host/host.ld
    -Wl,-e,_ProcessEntry -Wl,--image-base,0x10000 -Wl,--disable-dynamicbase
    -Wl,--disable-reloc-section -Wl,--large-address-aware -Wl,--subsystem,windows)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/host.ld)
endfunction()
