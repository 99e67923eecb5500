# The Rebel book files the program needs beside it, compiled from the opening lines in
# data/ by the bookc tool.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/random1.bin ${CMAKE_BINARY_DIR}/random2.bin
  COMMAND bookc keys ${CMAKE_BINARY_DIR}/random1.bin ${CMAKE_BINARY_DIR}/random2.bin
  DEPENDS bookc
  COMMENT "Writing the book key tables")

foreach(book tourbook mainbook)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${book}.bin
    COMMAND bookc book ${CMAKE_SOURCE_DIR}/data/${book}.txt ${CMAKE_BINARY_DIR}/${book}.bin
    DEPENDS bookc ${CMAKE_SOURCE_DIR}/data/${book}.txt
    COMMENT "Compiling ${book}.bin")
endforeach()

add_custom_target(book_data ALL
  DEPENDS ${CMAKE_BINARY_DIR}/random1.bin ${CMAKE_BINARY_DIR}/random2.bin
          ${CMAKE_BINARY_DIR}/tourbook.bin ${CMAKE_BINARY_DIR}/mainbook.bin)

# The shipped settings, read from the working directory: build/ is one.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ovra.rc
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/ovra.rc ${CMAKE_BINARY_DIR}/ovra.rc
  DEPENDS ${CMAKE_SOURCE_DIR}/data/ovra.rc
  COMMENT "Copying the shipped settings ovra.rc")
add_custom_target(settings_data ALL DEPENDS ${CMAKE_BINARY_DIR}/ovra.rc)
