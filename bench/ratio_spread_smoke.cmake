# SPDX-License-Identifier: MIT
# A short run of BENCH with repetitions into OUTPUT (JSON), then PYTHON
# bench/ratio_spread.py on it: fails unless the script prints a row for the
# benchmarks run, so that the documented measurement keeps working.
execute_process(COMMAND ${BENCH} --benchmark_min_time=0.001 --benchmark_repetitions=2
    --benchmark_enable_random_interleaving=true
    "--benchmark_filter=^(throughput|latency)/Pinv/ordinary/(kvt|local|boost)$"
    --benchmark_out=${OUTPUT} --benchmark_out_format=json
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BENCH} failed (${rc})")
endif()
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/bench/ratio_spread.py ${OUTPUT}
  OUTPUT_VARIABLE table RESULT_VARIABLE rc)
message("${table}")
if(NOT rc EQUAL 0 OR NOT table MATCHES "latency/Pinv/ordinary +[0-9.]+ +[0-9.]+ \\[[0-9.]+, [0-9.]+\\]")
  message(FATAL_ERROR "bench/ratio_spread.py did not print the ratios of latency/Pinv/ordinary")
endif()
