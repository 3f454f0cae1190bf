# Assembles the game folder <build>/game: the executable beside data.bin, links.txt and the
# extra logos. data.bin is packed from content/ (authored text files) and <build>/content-gen
# (what contentgen draws, renders and synthesises); content-gen wins where both hold a name.
set(BM_CONTENT_SRC ${CMAKE_SOURCE_DIR}/content)
set(BM_CONTENT_GEN ${CMAKE_BINARY_DIR}/content-gen)
set(BM_CONTENT_PLAIN ${CMAKE_BINARY_DIR}/content-plain)

if(TARGET contentgen)
  set(BM_GEN_STAMP ${CMAKE_BINARY_DIR}/content-gen.stamp)
  add_custom_command(
    OUTPUT ${BM_GEN_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${BM_CONTENT_GEN} ${BM_CONTENT_PLAIN}
    COMMAND $<TARGET_FILE:contentgen> ${BM_CONTENT_GEN} --game-dir ${BM_CONTENT_PLAIN}
    COMMAND ${CMAKE_COMMAND} -E touch ${BM_GEN_STAMP}
    DEPENDS contentgen
    COMMENT "Generating the game's pictures, fonts, sounds and music"
    VERBATIM)
  set(BM_PACK_INPUTS)
  if(EXISTS ${BM_CONTENT_SRC})
    list(APPEND BM_PACK_INPUTS ${BM_CONTENT_SRC})
  endif()
  list(APPEND BM_PACK_INPUTS ${BM_CONTENT_GEN})
  file(GLOB_RECURSE BM_CONTENT_FILES CONFIGURE_DEPENDS ${BM_CONTENT_SRC}/*)

  set(BM_GAME_OUTPUTS ${BM_GEN_STAMP})
  if(TARGET packdata)
    add_custom_command(
      OUTPUT ${BM_GAME_DIR}/data.bin
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BM_GAME_DIR}
      COMMAND $<TARGET_FILE:packdata> ${BM_PACK_INPUTS} ${BM_GAME_DIR}/data.bin
      DEPENDS packdata ${BM_GEN_STAMP} ${BM_CONTENT_FILES}
      COMMENT "Packing data.bin"
      VERBATIM)
    list(APPEND BM_GAME_OUTPUTS ${BM_GAME_DIR}/data.bin)
  endif()

  # Plain files of the game folder. The logo folder is replaced as a whole so removed logos go.
  set(BM_PLAIN_STAMP ${CMAKE_BINARY_DIR}/content-plain.stamp)
  set(BM_PLAIN_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BM_GAME_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${BM_GAME_DIR}/logo
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${BM_CONTENT_PLAIN} ${BM_GAME_DIR})
  set(BM_PLAIN_DEPENDS ${BM_GEN_STAMP})
  if(EXISTS ${BM_CONTENT_SRC}/logo)
    list(APPEND BM_PLAIN_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy_directory ${BM_CONTENT_SRC}/logo ${BM_GAME_DIR}/logo)
  endif()
  if(EXISTS ${BM_CONTENT_SRC}/links.txt)
    list(APPEND BM_PLAIN_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy ${BM_CONTENT_SRC}/links.txt ${BM_GAME_DIR}/links.txt)
    list(APPEND BM_PLAIN_DEPENDS ${BM_CONTENT_SRC}/links.txt)
  endif()
  add_custom_command(
    OUTPUT ${BM_PLAIN_STAMP}
    ${BM_PLAIN_COMMANDS}
    COMMAND ${CMAKE_COMMAND} -E touch ${BM_PLAIN_STAMP}
    DEPENDS ${BM_PLAIN_DEPENDS} ${BM_CONTENT_FILES}
    COMMENT "Copying links.txt and the logo folder into the game folder"
    VERBATIM)
  list(APPEND BM_GAME_OUTPUTS ${BM_PLAIN_STAMP})

  add_custom_target(game_data ALL DEPENDS ${BM_GAME_OUTPUTS})
endif()
