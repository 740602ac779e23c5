// main.cpp: the decoder's tests, with the decoders' helper forked first as the game forks it, then the toolkit started and its image handlers registered.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "decoder/decoder_process.h"
#include "decoder/handlers.h"

int main(int argc, char** argv)
{
    StartDecoderHelper(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 3;
    wxLog::EnableLogging(false);
    RegisterImageHandlers();
    return RUN_ALL_TESTS();
}
