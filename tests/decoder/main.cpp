// main.cpp: the decoder's tests run with the toolkit started and its image handlers registered, as in the decoder process.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "decoder/handlers.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 3;
    wxLog::EnableLogging(false);
    RegisterImageHandlers();
    return RUN_ALL_TESTS();
}
