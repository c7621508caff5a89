# The hardening a Debian package is expected to carry: position-independent executables, stack
# protection, read-only relocations bound at start-up, and glibc's checked string and memory
# functions. ELF targets only: the linker options mean nothing to a PE file, and mingw's stack
# protector and fortify need libssp, which the Windows build does not ship.
if(UNIX AND NOT APPLE)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  # Fortify only works when the compiler optimises (glibc warns otherwise, an error under
  # -Werror), and it hides the faults AddressSanitizer and the fuzzers are there to find.
  if(NOT VBT_SANITIZE AND NOT VBT_FUZZ)
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
endif()
