# The page's folder: index.html, the program's .js and .wasm, the pictures,
# the manifest, the icons and the service worker, each text with a .gz copy.
set(QUINTA_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "where the page is put together")
set(page_source ${CMAKE_CURRENT_SOURCE_DIR}/src/host/web)
# The page's own code: ES modules, copied as they are (page.js imports the rest).
set(page_modules page.js draw.js screen.js sound.js input.js touch.js panels.js storage.js viewer.js
                 share.js lang.js answers.js again.js magnifier.js update.js)
# The table's reader and merge, the program's own, and the games' links, for the page.
target_sources(quinta PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/app/page_table.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/src/app/page_games.cpp)
set_target_properties(quinta PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${QUINTA_PAGE_DIR})
target_link_options(quinta PRIVATE
  # The program's polling loops give the browser its turn at every look.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,callMain,ccall
  --post-js ${page_source}/drive.js)
# Any file of the page gives a new service worker version: relink for it.
foreach(name drive.js index.html ${page_modules} page.css manifest.webmanifest sw.js.in finish.cmake)
  set_property(TARGET quinta APPEND PROPERTY LINK_DEPENDS ${page_source}/${name})
endforeach()
foreach(name index.html ${page_modules} page.css manifest.webmanifest)
  configure_file(${page_source}/${name} ${QUINTA_PAGE_DIR}/${name} COPYONLY)
endforeach()
configure_file(${page_source}/icons/quinta-192.png ${QUINTA_PAGE_DIR}/icon-192.png COPYONLY)
configure_file(${page_source}/icons/quinta-512.png ${QUINTA_PAGE_DIR}/icon-512.png COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/quinta-32.png ${QUINTA_PAGE_DIR}/icon-32.png COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/quinta.svg ${QUINTA_PAGE_DIR}/icon.svg COPYONLY)
foreach(name QUINTA.PCZ QUINTAEN.PCZ QUINTA.PFT)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/${name} ${QUINTA_PAGE_DIR}/${name} COPYONLY)
endforeach()
string(REPLACE ";" "," page_modules_arg "${page_modules}")
add_custom_command(TARGET quinta POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${QUINTA_PAGE_DIR} -DSOURCE=${page_source}
          -DMODULES=${page_modules_arg}
          -P ${page_source}/finish.cmake
  COMMENT "The page's service worker and gzip copies")
