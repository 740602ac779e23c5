// sandbox.h: the confinement of a decoder process before it reads the first byte of a picture.
#pragma once

// What the kernel let the confinement add beyond its system call allow-list.
struct Confinement
{
    bool bNamespaces = false; // a user and network namespace of its own
    int nLandlockAbi = 0;     // the Landlock version applied (0: none)
};

// Confines this process for good: no new privileges, and only the system calls a
// decode needs on descriptors already open; any other call (opening a file, a socket
// or a connection, starting a program, tracing, changing a limit) kills the process.
// Where the kernel allows, also a user and network namespace of its own and Landlock
// with no file system at all. Must be called while the process runs a single thread.
// False when the allow-list could not be put in place: nothing may be decoded then.
bool ConfineDecoder(Confinement* applied = nullptr);

// What every confinement needs made or read beforehand, made once in a process that
// forks decoders (the allow-list in the kernel's form, what the C library reads on first
// use); ConfineDecoder makes it where it was not.
void PrepareConfinement();

// Makes a user and network namespace for the decoders this process will fork, once:
// each then confines itself inside it (ConfineDecoder) with a user namespace of its own.
// Must be called while the process runs a single thread. False where the kernel refuses.
bool EnterDecodersNetwork();
