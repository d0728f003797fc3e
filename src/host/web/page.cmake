# The page's folder: index.html, the program's .js and .wasm, the pictures.
set(QUINTA_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "where the page is put together")
set(page_source ${CMAKE_CURRENT_SOURCE_DIR}/src/host/web)
set_target_properties(quinta PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${QUINTA_PAGE_DIR})
target_link_options(quinta PRIVATE
  # The program's polling loops give the browser its turn at every look.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  --post-js ${page_source}/drive.js)
set_property(TARGET quinta APPEND PROPERTY LINK_DEPENDS ${page_source}/drive.js)
foreach(name index.html page.js page.css)
  configure_file(${page_source}/${name} ${QUINTA_PAGE_DIR}/${name} COPYONLY)
endforeach()
foreach(name QUINTA.PCZ QUINTA.PFT)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/${name} ${QUINTA_PAGE_DIR}/${name} COPYONLY)
endforeach()
