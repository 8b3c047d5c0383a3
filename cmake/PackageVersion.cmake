# Read by cpack before it installs into the package (CPACK_PROJECT_CONFIG_FILE, cmake/Package.cmake): the package's
# version from the build stamp of the program being packed (the first line of the unit scripts/build-stamp.sh wrote
# for it), so that version and program always go together, and the package's changelog naming that version.
if(NOT EXISTS "${CPACK_KEZ_STAMP_SOURCE}")
  message(FATAL_ERROR "no build stamp ${CPACK_KEZ_STAMP_SOURCE}: build kez-erp first")
endif()
file(STRINGS "${CPACK_KEZ_STAMP_SOURCE}" kez_made LIMIT_COUNT 1)
if(NOT kez_made MATCHES "^// Made by scripts/build-stamp.sh from the (.*), time ([0-9]+)")
  message(FATAL_ERROR "${CPACK_KEZ_STAMP_SOURCE} names no time: ${kez_made}")
endif()
set(kez_from "${CMAKE_MATCH_1}")
set(kez_epoch "${CMAKE_MATCH_2}")
execute_process(COMMAND date -u -d @${kez_epoch} +%Y.%m.%d.%H%M%S
                OUTPUT_VARIABLE CPACK_PACKAGE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND env LC_ALL=C date -u -R -d @${kez_epoch}
                OUTPUT_VARIABLE kez_date OUTPUT_STRIP_TRAILING_WHITESPACE)
set(kez_changelog ${CPACK_KEZ_PACKAGING_OUT}/changelog)
file(WRITE ${kez_changelog}
     "kez-erp (${CPACK_PACKAGE_VERSION}) stable; urgency=medium\n\n  * Build of the ${kez_from}.\n\n -- ${CPACK_PACKAGE_CONTACT}  ${kez_date}\n")
execute_process(COMMAND sh -c "gzip -9n < \"$0\" > \"$0.gz\"" ${kez_changelog} RESULT_VARIABLE kez_failed)
if(kez_failed)
  message(FATAL_ERROR "the package's changelog is not written")
endif()
