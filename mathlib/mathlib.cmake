# simmath: the elementary functions every deliverable, its CVODE and LAPACK,
# and our host's CVODE compute with, in place of the system's libm.
#
# glibc's results depend on the word size (x87 code on i386), on the
# processor (on x86-64 it picks fused multiply-add forms at load time) and
# on its version; these are musl 1.2.3's portable C sources (Debian source
# package musl 1.2.3-1, unpacked by tools/build-numerics.sh into
# SIM_MUSL_SOURCE_DIR), compiled in both trees with SSE2 arithmetic and
# without contraction into fused multiply-add, so that each function gives
# the same bits in either word size on every x86 processor. Only the
# generic C files are listed, never those of src/math/<arch>/ (x87 on i386).
#
# The objects are built with hidden visibility: linked into a shared
# library, the functions bind its own references (the model's, CVODE's,
# LAPACK's) and are neither exported nor preempted by libm at load time.
# The deliverables and our host link the objects (sim_link_math below).
set(sim_musl ${SIM_MUSL_SOURCE_DIR})
set(sim_math_functions
  # The transcendental functions of C99 in double precision, and logf.
  sin cos tan sincos asin acos atan atan2 sinh cosh tanh asinh acosh atanh
  exp exp2 expm1 log log2 log10 log1p pow logf
  # Their helpers and tables.
  __sin __cos __tan __rem_pio2 __rem_pio2_large __expo2
  __math_divzero __math_invalid __math_oflow __math_uflow __math_xflow
  __math_divzerof __math_invalidf
  exp_data log_data log2_data pow_data logf_data
  # Exact operations the helpers call, so that none comes from libm.
  floor scalbn fabs)
set(sim_math_sources)
foreach(name IN LISTS sim_math_functions)
  list(APPEND sim_math_sources ${sim_musl}/src/math/${name}.c)
endforeach()
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(sim_musl_arch i386)
else()
  set(sim_musl_arch x86_64)
endif()
# sqrt is one SSE2 instruction, correctly rounded by IEEE 754 on every
# processor (musl's i386 file uses the x87 instruction instead).
add_library(simmath_objects OBJECT ${sim_math_sources} ${CMAKE_CURRENT_LIST_DIR}/sqrt.c)
set_target_properties(simmath_objects PROPERTIES POSITION_INDEPENDENT_CODE ON
                      C_VISIBILITY_PRESET hidden)
# musl's own build options for its sources (its headers, not the system's;
# freestanding, so that the compiler turns no call into another), at -O2
# in every tree. No sanitizers: the sanitizer tree checks our code, and
# these objects are to compute as in the shipped libraries.
target_compile_options(simmath_objects PRIVATE
  -std=c99 -nostdinc -ffreestanding -fexcess-precision=standard -frounding-math
  -ffp-contract=off -fno-fast-math -O2 -fno-sanitize=all -fno-stack-protector
  -w
  # One section per function and table, so that a link with --gc-sections
  # keeps only those called; no debug information (third-party code, and
  # every byte of a deliverable is unpacked by each host run).
  -ffunction-sections -fdata-sections -g0)
target_compile_definitions(simmath_objects PRIVATE _XOPEN_SOURCE=700)
target_include_directories(simmath_objects PRIVATE
  ${sim_musl}/arch/${sim_musl_arch} ${sim_musl}/arch/generic ${sim_musl}/obj/include
  ${sim_musl}/src/include ${sim_musl}/src/internal ${sim_musl}/include)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/sqrt.c PROPERTIES COMPILE_OPTIONS -fno-math-errno)

# The archive, for programs and libraries that link the numerics (tests):
# the functions a program calls come from it unless libm precedes it.
add_library(simmath STATIC $<TARGET_OBJECTS:simmath_objects>)

# sim_link_math(<target>): the objects themselves, ahead of every archive
# and of libm on the target's link line, so that every reference of the
# link (the target's, its archives': CVODE's, LAPACK's, the runtime's)
# binds to them, whatever order the archives come in; --gc-sections then
# drops the functions that nothing calls.
function(sim_link_math target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:simmath_objects>)
  target_link_options(${target} PRIVATE "LINKER:--gc-sections")
endfunction()
