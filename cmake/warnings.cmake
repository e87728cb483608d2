# Warnings and sanitizers, applied through the INTERFACE target kelto_config that every
# target of the project links.
function(kelto_warnings target)
  target_compile_options(${target} INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
  if(KELTO_WERROR)
    target_compile_options(${target} INTERFACE -Werror)
  endif()
  if(KELTO_SANITIZE)
    target_compile_options(${target} INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
  if(KELTO_FUZZ)
    # Coverage for libFuzzer in every library; the harnesses link the fuzzer's main themselves.
    target_compile_options(${target} INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
