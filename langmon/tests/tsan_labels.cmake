# Read by ctest after the discovered tests: the tests that exercise the port
# list and channels from several threads carry the tsan label.
foreach(name
    Port.SecondDocumentFromAnotherThreadWaitsFiveSecondsThenIsBusy
    Port.ThreadsOpeningOnePortNameGetItOnce
    Port.ChannelsFromManyThreadsNeverOverlap
    Port.ChannelIsRefusedAtOnceWhileADocumentIsOpen
    Port.SecondOpenOfSameNameInAnyCaseIsBusy
    Job.RequestsFromOtherThreadsStayOffAPrintingDocument)
  set_tests_properties(${name} PROPERTIES LABELS tsan)
endforeach()
