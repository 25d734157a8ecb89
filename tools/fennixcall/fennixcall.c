/* fennixcall: calls the parts-data library as a shop-management system does, and prints every
   call as "name(arguments) = result" with each text the call returned on the next line after
   two blanks. Run it in the installation folder: the library reads "brimolt.car" and
   "apaacar.map" from the current folder. The library is --library PATH, else the environment's
   KEZ_FENNIX_LIBRARY, else libfennix.so in the lib folder beside the program's own folder. A
   library that another user could change (it or a folder above it belongs to, or may be written
   by, someone other than root and the running user) is not loaded, and the reason is named. */

#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/os/TrustedFiles.h"

#define TEXT_SIZE 1024

static const char kUsage[] =
    "usage: fennixcall [--library PATH] map CODE [CHOICE...]\n"
    "       fennixcall [--library PATH] walk CARID [INDEX...]\n"
    "       fennixcall [--library PATH] search CARID TEXT\n"
    "       fennixcall [--library PATH] forged CARID\n";

typedef void* Handle;

static struct {
    int32_t (*mapAPAAtoBRIMOLT)(int32_t);
    int32_t (*getAPAAMatch)(char*, int32_t*);
    Handle (*openPartsDatabase)(int32_t);
    void (*closePartsDatabase)(Handle);
    int32_t (*selectComponent)(Handle, int32_t);
    int32_t (*reselectComponent)(Handle, int32_t);
    int32_t (*searchComponent)(Handle, const char*);
    int32_t (*getSubComponent)(Handle, char*, int32_t*);
    int32_t (*getPLData)(Handle, char*);
} lib;

static int usageError(void)
{
    fputs(kUsage, stderr);
    return 2;
}

static int parseInt32(const char* text, int32_t* value)
{
    char* end = NULL;
    long long number;
    errno = 0;
    number = strtoll(text, &end, 10);
    if (!*text || *end || errno || number < INT32_MIN || number > INT32_MAX)
        return 0;
    *value = (int32_t)number;
    return 1;
}

static void printText(const char* text)
{
    if (text[0])
        printf("  %s\n", text);
}

/* The library named by the command line, the environment or the program's place. */
static const char* libraryPath(const char* given, char* buffer, size_t size)
{
    const char* env = getenv("KEZ_FENNIX_LIBRARY");
    ssize_t n;
    char* slash;
    if (given)
        return given;
    if (env && *env)
        return env;
    n = readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0)
        return "libfennix.so";
    buffer[n] = '\0';
    slash = strrchr(buffer, '/');
    if (slash)
        *slash = '\0';
    slash = strrchr(buffer, '/');
    if (slash)
        *slash = '\0';
    if (strlen(buffer) + sizeof "/lib/libfennix.so" > size)
        return "libfennix.so";
    strcat(buffer, "/lib/libfennix.so");
    return buffer;
}

static int resolve(void* module, const char* name, void** slot)
{
    *slot = dlsym(module, name);
    if (!*slot) {
        fprintf(stderr, "fennixcall: the library exports no %s\n", name);
        return 0;
    }
    return 1;
}

static int loadLibrary(const char* path)
{
    char reason[4096];
    void* module;
    /* Loading runs the library's code: only a file no other user can change is taken. */
    if (kezUntrustedFile(path, reason, sizeof reason)) {
        fprintf(stderr, "fennixcall: %s is not loaded: %s\n", path, reason);
        return 0;
    }
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "fennixcall: cannot load %s: %s\n", path, dlerror());
        return 0;
    }
    return resolve(module, "mapAPAAtoBRIMOLT", (void**)&lib.mapAPAAtoBRIMOLT) &&
           resolve(module, "getAPAAMatch", (void**)&lib.getAPAAMatch) &&
           resolve(module, "openPartsDatabase", (void**)&lib.openPartsDatabase) &&
           resolve(module, "closePartsDatabase", (void**)&lib.closePartsDatabase) &&
           resolve(module, "selectComponent", (void**)&lib.selectComponent) &&
           resolve(module, "reselectComponent", (void**)&lib.reselectComponent) &&
           resolve(module, "searchComponent", (void**)&lib.searchComponent) &&
           resolve(module, "getSubComponent", (void**)&lib.getSubComponent) &&
           resolve(module, "getPLData", (void**)&lib.getPLData);
}

static void listMatches(void)
{
    char text[TEXT_SIZE];
    int32_t id = 0;
    int32_t more;
    do {
        more = lib.getAPAAMatch(text, &id);
        printf("getAPAAMatch(text, id) = %d, id %d\n", more, id);
        printText(text);
    } while (more == 1);
}

static int runMap(int argc, char** argv)
{
    int32_t code = 0;
    int32_t result;
    int i;
    for (i = 0; i < argc; ++i)
        if (!parseInt32(argv[i], &code))
            return usageError();
    for (i = 0; i < argc; ++i) {
        parseInt32(argv[i], &code);
        result = lib.mapAPAAtoBRIMOLT(code);
        printf("mapAPAAtoBRIMOLT(%d) = %d\n", code, result);
        if (result == 0)
            listMatches();
    }
    return 0;
}

/* Every child and every record of the current entry. */
static void listEntry(Handle handle)
{
    char text[TEXT_SIZE];
    int32_t index = 0;
    int32_t more;
    do {
        index = -1;
        more = lib.getSubComponent(handle, text, &index);
        if (text[0])
            printf("getSubComponent(handle, text, index) = %d, index %d\n", more, index);
        else
            printf("getSubComponent(handle, text, index) = %d\n", more);
        printText(text);
    } while (more == 1);
    do {
        more = lib.getPLData(handle, text);
        printf("getPLData(handle, text) = %d\n", more);
        printText(text);
    } while (more == 1);
}

static Handle openHandle(int32_t carId)
{
    Handle handle = lib.openPartsDatabase(carId);
    printf("openPartsDatabase(%d) = %s\n", carId, handle ? "handle" : "null");
    return handle;
}

static void closeHandle(Handle handle)
{
    lib.closePartsDatabase(handle);
    printf("closePartsDatabase(handle)\n");
}

static int runWalk(int argc, char** argv)
{
    int32_t carId = 0;
    int32_t index = 0;
    Handle handle;
    int i;
    if (argc < 1 || !parseInt32(argv[0], &carId))
        return usageError();
    for (i = 1; i < argc; ++i)
        if (!parseInt32(argv[i], &index))
            return usageError();
    handle = openHandle(carId);
    if (!handle)
        return 1;
    printf("reselectComponent(handle, 0) = %d\n", lib.reselectComponent(handle, 0));
    listEntry(handle);
    for (i = 1; i < argc; ++i) {
        parseInt32(argv[i], &index);
        printf("selectComponent(handle, %d) = %d\n", index, lib.selectComponent(handle, index));
        listEntry(handle);
    }
    closeHandle(handle);
    return 0;
}

static int runSearch(int argc, char** argv)
{
    int32_t carId = 0;
    Handle handle;
    if (argc != 2 || !parseInt32(argv[0], &carId))
        return usageError();
    handle = openHandle(carId);
    if (!handle)
        return 1;
    printf("searchComponent(handle, \"%s\") = %d\n", argv[1],
           lib.searchComponent(handle, argv[1]));
    listEntry(handle);
    closeHandle(handle);
    return 0;
}

/* Calls with handles the library never gave out: beside a real one and a made-up one. */
static int runForged(int argc, char** argv)
{
    int32_t carId = 0;
    Handle handle;
    Handle forged[2];
    char text[TEXT_SIZE];
    int32_t index = 0;
    int i;
    if (argc != 1 || !parseInt32(argv[0], &carId))
        return usageError();
    handle = openHandle(carId);
    if (!handle)
        return 1;
    forged[0] = (Handle)((char*)handle + 8);
    forged[1] = (Handle)(uintptr_t)0x1234;
    for (i = 0; i < 2; ++i) {
        printf("selectComponent(forged, 0) = %d\n", lib.selectComponent(forged[i], 0));
        printf("reselectComponent(forged, 0) = %d\n", lib.reselectComponent(forged[i], 0));
        printf("searchComponent(forged, \"b\") = %d\n", lib.searchComponent(forged[i], "b"));
        printf("getSubComponent(forged, text, index) = %d\n",
               lib.getSubComponent(forged[i], text, &index));
        printf("getPLData(forged, text) = %d\n", lib.getPLData(forged[i], text));
        lib.closePartsDatabase(forged[i]);
        printf("closePartsDatabase(forged)\n");
    }
    printf("reselectComponent(handle, 0) = %d\n", lib.reselectComponent(handle, 0));
    closeHandle(handle);
    printf("getPLData(closed handle, text) = %d\n", lib.getPLData(handle, text));
    return 0;
}

int main(int argc, char** argv)
{
    const char* given = NULL;
    char buffer[4096];
    int first = 1;
    int i;
    for (i = 1; i < argc; ++i)
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            fputs(kUsage, stdout);
            return 0;
        }
    if (argc > 2 && !strcmp(argv[1], "--library")) {
        given = argv[2];
        first = 3;
    }
    if (argc - first < 2)
        return usageError();
    if (strcmp(argv[first], "map") && strcmp(argv[first], "walk") &&
        strcmp(argv[first], "search") && strcmp(argv[first], "forged"))
        return usageError();
    if (!loadLibrary(libraryPath(given, buffer, sizeof buffer)))
        return 1;
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (!strcmp(argv[first], "map"))
        return runMap(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "walk"))
        return runWalk(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "search"))
        return runSearch(argc - first - 1, argv + first + 1);
    return runForged(argc - first - 1, argv + first + 1);
}
