# What each build tree builds, and the compile flags of generated code.
# tools/run-tests.sh builds three trees and says which runs what.

# The 32-bit tree exists for the 32-bit deliverables, Pelmarest and Oskaril:
# by default it builds what they need (runtime, FMI layers, nonlinear and
# linear solvers, CVODE glue, the two models) with their tests and the
# tests of those libraries, and leaves out the other deliverables, their
# models' tests and the benchmarks. SIM_32BIT_SCOPE=OFF builds everything.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  option(SIM_32BIT_SCOPE "32-bit tree: build the 32-bit deliverables and their tests only" ON)
else()
  set(SIM_32BIT_SCOPE OFF)
endif()

# Benchmarks measure optimised code: the sanitizer tree and the scoped
# 32-bit tree leave them out (none of them is a test).
if(SIM_SANITIZE OR SIM_32BIT_SCOPE)
  set(sim_benchmarks_default OFF)
else()
  set(sim_benchmarks_default ON)
endif()
option(SIM_BENCHMARKS "Build the benchmark programs" ${sim_benchmarks_default})

# The sample of the long randomized and sweep tests: full in the plain tree,
# small in the sanitizer tree and in the 32-bit tree (which may run
# emulated), where they check memory, undefined behaviour and the word size
# on fewer cases. Tests read it from SIM_TEST_SAMPLE in their environment
# (tests/support/testsample.h) or are chosen by it in their folder.
if(SIM_SANITIZE OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SIM_TEST_SAMPLE small)
else()
  set(SIM_TEST_SAMPLE full)
endif()

# Deliverables (folder names under deliverables/) of the scoped 32-bit tree.
set(SIM_32BIT_DELIVERABLES pelmarest oskaril)
# Test folders (under tests/) the scoped 32-bit tree leaves out, because
# they drive the 64-bit deliverables (Brelmoor, Quintarel, Trevanet) or are
# no part of a deliverable: trevanet, quintarel, derivatives (the FMI 2.0
# derivatives through those three libraries), cosimfloor (every deliverable
# against a bare CVODE loop), host (the host program), conformance
# (model-description checks, the same files in both trees), utilities (a
# library no 32-bit deliverable links). Every other folder is built and run
# there: the libraries the 32-bit deliverables link (runtime, built-ins,
# linear and nonlinear solvers and their services, CVODE glue, both FMI
# layers, the result writers), the two models, and the FMI 1.0 random call
# sequences against Pelmarest. Tests in those folders that load a 64-bit
# deliverable's library (the FMI 2.0 random call sequences among them) ask
# if(TARGET ...) and are left out there.
set(SIM_32BIT_SKIPPED_TEST_FOLDERS trevanet quintarel derivatives cosimfloor host
  conformance utilities)

# sim_generated_code(<target>)
#
# Marks a target of generated straight-line code (generated models, tests
# that repeat generated expressions). GCC's variable tracking (locations of
# local variables in the debug information) takes a third or more of the
# time of such files and changes no instruction (the code is the same
# without it): it is off for them in every tree; line tables stay, for
# stack traces. In the sanitizer tree they also compile at -Og instead of
# -O2: AddressSanitizer and UndefinedBehaviorSanitizer instrument every
# access and operation at any level, and the optimisers of -O2 (and of -O1)
# over functions of thousands of statements cost minutes per file; -Og
# still optimises, compiles about as fast as -O0 and runs closer to -O1.
# The flags of add_compile_options (-ffp-contract=off, -fno-fast-math) are
# untouched. A target that already chooses its level (-O...) keeps it.
function(sim_generated_code target)
  target_compile_options(${target} PRIVATE -fno-var-tracking)
  if(SIM_SANITIZE)
    sim_compile_at_og(${target})
  endif()
endfunction()

# sim_compile_at_og(<target>): -Og, unless the target chooses its level.
function(sim_compile_at_og target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options MATCHES "(^|;)-O")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# sim_generated_code_in(<source folder>): every compiled target of a folder.
function(sim_generated_code_in folder)
  sim_compiled_targets(targets ${folder})
  foreach(target IN LISTS targets)
    sim_generated_code(${target})
  endforeach()
endfunction()

# sim_test_code_in(<source folder>)
#
# Test programs and their fixtures, in a folder and its subfolders, compile
# as generated code does: they are what checks, not what is checked (the
# runtime, solvers, interfaces and models keep their own flags), and
# GoogleTest's expanded assertions are long straight-line code as well.
# Their debug information is line tables only (-g1): stack traces and the
# sanitizers' reports keep file and line, and the programs compile about a
# tenth faster than with full debug information. They compile at -Og in
# every tree, which costs about 40 % less compile time than -O2 and, without
# fast-math or contraction, rounds every formula as -O2 does. Benchmarks
# (bench_*) and the bare loops they measure against (cosimfloor/) keep the
# tree's level: their figures are those of optimised code.
function(sim_test_code_in folder)
  sim_generated_code_in(${folder})
  sim_compiled_targets(targets ${folder})
  get_filename_component(folder_name ${folder} NAME)
  foreach(target IN LISTS targets)
    target_compile_options(${target} PRIVATE -g1)
    if(NOT target MATCHES "^bench_" AND NOT folder_name STREQUAL "cosimfloor")
      sim_compile_at_og(${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    sim_test_code_in(${subfolder})
  endforeach()
endfunction()

# sim_compiled_targets(<out> <source folder>): the folder's targets that
# compile sources of their own.
function(sim_compiled_targets out folder)
  set(result "")
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND result ${target})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The large generated models; their folders may mark them too.
macro(sim_mark_generated_models)
  foreach(target IN ITEMS model_oskaril model_pelmarest)
    if(TARGET ${target})
      sim_generated_code(${target})
    endif()
  endforeach()
endmacro()

# Scoped 32-bit tree: models no 32-bit deliverable needs are built only when
# a test in scope links them.
macro(sim_scope_32bit_models)
  if(SIM_32BIT_SCOPE)
    foreach(target IN ITEMS model_trevanet model_quintarel model_brelmoor)
      if(TARGET ${target})
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
  endif()
endmacro()
