# VORN_SANITIZE=address  -> AddressSanitizer + UndefinedBehaviorSanitizer
# VORN_SANITIZE=thread   -> ThreadSanitizer
set(VORN_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")

if(VORN_SANITIZE STREQUAL "address")
  set(_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(VORN_SANITIZE STREQUAL "thread")
  set(_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VORN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VORN_SANITIZE must be empty, address or thread")
endif()

if(_flags)
  add_compile_options(${_flags})
  add_link_options(${_flags})
endif()
