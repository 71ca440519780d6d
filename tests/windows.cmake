# Windows builds only: the release signing, with a throwaway certificate the test makes.
find_program(OSSLSIGNCODE osslsigncode)
find_program(OPENSSL openssl)
if(OSSLSIGNCODE AND OPENSSL)
  add_test(NAME windows_signing
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/signing.sh $<TARGET_FILE:gridsiege>)
  set_tests_properties(windows_signing PROPERTIES TIMEOUT 60)
endif()
