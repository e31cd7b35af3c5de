# cmake -DPAGE=<docs/matching.md> -DFIXTURE=<fixture folder> -DDIR=<folder> -P match_example.cmake
# Completes the working folder of docs/matching.md's worked example, whose
# input/ the build encrypts: the fixture's scanned liveries in output/ and the
# page's own list as aircraft.csv, so that the page's command runs as it
# stands after a test build.
include(${CMAKE_CURRENT_LIST_DIR}/match_page.cmake)
match_page_blocks(${PAGE} list_text expected)
file(MAKE_DIRECTORY ${DIR}/output)
file(COPY_FILE ${FIXTURE}/LiveriesScanned.xml ${DIR}/output/LiveriesScanned.xml)
file(WRITE ${DIR}/aircraft.csv "${list_text}")
