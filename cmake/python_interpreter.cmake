# The interpreter the Python module is built for, and whether its tests can
# run there: they read the maps back with NumPy and OpenImageIO's binding.
#
# Python_EXECUTABLE, when given, decides (pip gives its own, see setup.py).
# Otherwise the first python3 on PATH (then in the system's program folders)
# that imports both is taken: past a pyenv or a virtual environment without
# them, that is usually Debian's /usr/bin/python3. When none does, FindPython
# takes the first python3 as it would, the module is built for it, and
# tests/CMakeLists.txt leaves out the tests that import them, saying why.

set(ORBICAND_PYTHON_TEST_MODULES numpy OpenImageIO)

# Sets `imports_var` to whether `interpreter` imports every module the tests
# import, and `missing_var` to the first it cannot ("" when none is missing).
function(orbicand_python_imports interpreter imports_var missing_var)
  foreach(module IN LISTS ORBICAND_PYTHON_TEST_MODULES)
    execute_process(COMMAND ${interpreter} -c "import ${module}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      set(${imports_var} FALSE PARENT_SCOPE)
      set(${missing_var} ${module} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${imports_var} TRUE PARENT_SCOPE)
  set(${missing_var} "" PARENT_SCOPE)
endfunction()

# find_program's validator: a candidate that cannot import them is passed over.
function(orbicand_python_validator result_var candidate)
  orbicand_python_imports(${candidate} imports missing)
  if(NOT imports)
    set(${result_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT Python_EXECUTABLE)
  find_program(ORBICAND_PYTHON_WITH_TEST_MODULES NAMES python3 NAMES_PER_DIR VALIDATOR orbicand_python_validator
               DOC "The first python3 on PATH that imports NumPy and OpenImageIO")
  if(ORBICAND_PYTHON_WITH_TEST_MODULES)
    set(Python_EXECUTABLE ${ORBICAND_PYTHON_WITH_TEST_MODULES})
  endif()
endif()
