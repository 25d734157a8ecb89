/* fennixcall: calls the parts-data library as a shop-management system does, and prints every
   call as "name(arguments) = result" with each text the call returned on the next line after
   two blanks. Run it in the installation folder: the library reads "brimolt.car" and
   "apaacar.map" from the current folder. The library is --library PATH, else the environment's
   KEZ_FENNIX_LIBRARY, else libfennix.so in the lib folder beside the program's own folder. A
   library that another user could change (it or a folder above it belongs to, or may be written
   by, someone other than root and the running user) is not loaded, and the reason is named.
   "leave" and "threads" try the library as shop systems with worker threads use it: a process
   that ends with handles open, threads on handles of their own and on one handle, and a handle
   closed while another thread reads it; each thread's records must be those of one thread.
   "unload" loads the library, calls it and unloads it at once, round after round, as a shop
   system does that loads it for one look-up. "exit" ends the process while many threads are
   in the library's calls. */

#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <time.h>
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
    "       fennixcall [--library PATH] forged CARID\n"
    "The checks of a shop system with worker threads, in place of the command:\n"
    "  leave CARID           ends with two handles open\n"
    "  threads CARID ROUNDS  four threads on handles of their own, four on one handle, and a\n"
    "                        handle closed while a thread reads it, ROUNDS times each; ends 0\n"
    "                        when every thread read what one thread alone reads\n"
    "  unload CODE ROUNDS    loads the library, maps the code and unloads it at once, ROUNDS\n"
    "                        times, then maps it once more through the last round's function\n"
    "                        (the library stays loaded); ends 0 when every answer is the same\n"
    "  exit CARID THREADS    starts THREADS threads that open, walk and leave handles open\n"
    "                        without end, and ends the process while they call\n";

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

/* The library named by the command line, the environment or the program's place, as the path
   by which the loader takes the very file that is examined before it is loaded (a bare name would
   send the loader searching its own folders). */
static const char* libraryPath(const char* given, char* buffer, size_t size)
{
    const char* env = getenv("KEZ_FENNIX_LIBRARY");
    ssize_t n;
    char* slash;
    if (!given && env && *env)
        given = env;
    if (given)
        return kezLoaderPath(given, buffer, size) ? buffer : given;
    n = readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0)
        return "./libfennix.so";
    buffer[n] = '\0';
    slash = strrchr(buffer, '/');
    if (slash)
        *slash = '\0';
    slash = strrchr(buffer, '/');
    if (slash)
        *slash = '\0';
    if (strlen(buffer) + sizeof "/lib/libfennix.so" > size)
        return "./libfennix.so";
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

/* Loading runs the library's code: only a file no other user can change is taken. */
static int trusted(const char* path)
{
    char reason[4096];
    if (kezUntrustedFile(path, reason, sizeof reason)) {
        fprintf(stderr, "fennixcall: %s is not loaded: %s\n", path, reason);
        return 0;
    }
    return 1;
}

static int loadLibrary(const char* path)
{
    void* module;
    if (!trusted(path))
        return 0;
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

/* ---- The library under threads ---------------------------------------------------------- */

enum { kThreads = 4, kMaxLines = 4096 };

/* Lines of text read from the library, each copied. */
typedef struct {
    char* lines[kMaxLines];
    int count;
} Lines;

static void addLine(Lines* lines, const char* text)
{
    if (lines->count < kMaxLines)
        lines->lines[lines->count++] = strdup(text);
}

static void clearLines(Lines* lines)
{
    int i;
    for (i = 0; i < lines->count; ++i)
        free(lines->lines[i]);
    lines->count = 0;
}

static int compareLines(const void* a, const void* b)
{
    return strcmp(*(char* const*)a, *(char* const*)b);
}

static void sortLines(Lines* lines)
{
    qsort(lines->lines, (size_t)lines->count, sizeof lines->lines[0], compareLines);
}

/* Whether the lines, in any order, are the sorted ones (the lines get sorted). */
static int sameLines(Lines* lines, const Lines* sorted)
{
    int i;
    if (lines->count != sorted->count)
        return 0;
    sortLines(lines);
    for (i = 0; i < lines->count; ++i)
        if (strcmp(lines->lines[i], sorted->lines[i]))
            return 0;
    return 1;
}

static int holds(const Lines* lines, const char* text)
{
    int i;
    for (i = 0; i < lines->count; ++i)
        if (!strcmp(lines->lines[i], text))
            return 1;
    return 0;
}

/* Reads the current entry's children (getSubComponent) or records (getPLData) until the call
   answers 0; false when a text of the library had no terminator. */
static int readEntry(Handle handle, int records, Lines* out)
{
    char text[TEXT_SIZE];
    int32_t index = 0;
    int32_t more;
    do {
        more = records ? lib.getPLData(handle, text) : lib.getSubComponent(handle, text, &index);
        if (memchr(text, 0, sizeof text) == NULL)
            return 0;
        if (text[0])
            addLine(out, text);
    } while (more == 1 && out->count < kMaxLines);
    return 1;
}

/* One whole walk of the vehicle: the root's children, then each child's children and records,
   as lines "root: ...", "N child: ..." and "N record: ...". */
static int walkAll(Handle handle, Lines* out)
{
    Lines part = {{0}, 0};
    char line[TEXT_SIZE + 32];
    int32_t child;
    int32_t children;
    int i;
    if (lib.reselectComponent(handle, 0) != 1 || !readEntry(handle, 0, &part)) {
        clearLines(&part);
        return 0;
    }
    children = part.count;
    for (i = 0; i < part.count; ++i) {
        snprintf(line, sizeof line, "root: %s", part.lines[i]);
        addLine(out, line);
    }
    clearLines(&part);
    for (child = 0; child < children; ++child) {
        int records;
        if (lib.reselectComponent(handle, 0) != 1 || lib.selectComponent(handle, child) != 1)
            return 0;
        for (records = 0; records < 2; ++records) {
            if (!readEntry(handle, records, &part)) {
                clearLines(&part);
                return 0;
            }
            for (i = 0; i < part.count; ++i) {
                snprintf(line, sizeof line, "%d %s: %s", child, records ? "record" : "child",
                         part.lines[i]);
                addLine(out, line);
            }
            clearLines(&part);
        }
    }
    return 1;
}

typedef struct {
    int32_t carId;
    Handle handle;      /* a shared one, or null: each round opens its own */
    int rounds;
    int records;        /* for a shared handle: read records (1) or children (0) */
    const Lines* expected;
    Lines got;
    int failures;
    int started;
} Worker;

/* Walks the vehicle on handles of its own, round after round. */
static void* walkOwnHandles(void* argument)
{
    Worker* worker = argument;
    int round;
    for (round = 0; round < worker->rounds; ++round) {
        Handle handle = lib.openPartsDatabase(worker->carId);
        Lines walk = {{0}, 0};
        if (!handle || !walkAll(handle, &walk) || !sameLines(&walk, worker->expected))
            ++worker->failures;
        clearLines(&walk);
        lib.closePartsDatabase(handle);
    }
    return NULL;
}

/* Reads the shared handle's current entry until it answers 0. */
static void* readShared(void* argument)
{
    Worker* worker = argument;
    if (!readEntry(worker->handle, worker->records, &worker->got))
        ++worker->failures;
    return NULL;
}

/* Walks the shared handle over and over until it is closed under it; every text it gets before
   must be one of the walk's. */
static void* readUntilClosed(void* argument)
{
    Worker* worker = argument;
    int i;
    for (;;) {
        Lines walk = {{0}, 0};
        int whole = walkAll(worker->handle, &walk);
        for (i = 0; i < walk.count; ++i)
            if (!holds(worker->expected, walk.lines[i]))
                ++worker->failures;
        clearLines(&walk);
        if (!whole)
            return NULL;
    }
}

static void startThreads(pthread_t* threads, Worker* workers, int count, void* (*body)(void*))
{
    int i;
    for (i = 0; i < count; ++i) {
        workers[i].started = pthread_create(&threads[i], NULL, body, &workers[i]) == 0;
        workers[i].failures += !workers[i].started;
    }
}

/* Waits for the threads; the differences they found. */
static int joinThreads(pthread_t* threads, Worker* workers, int count)
{
    int failures = 0;
    int i;
    for (i = 0; i < count; ++i) {
        if (workers[i].started)
            pthread_join(threads[i], NULL);
        failures += workers[i].failures;
    }
    return failures;
}

/* Four threads, each on handles of its own. */
static int ownHandles(int32_t carId, int rounds, const Lines* expected)
{
    pthread_t threads[kThreads];
    Worker workers[kThreads];
    int i;
    memset(workers, 0, sizeof workers);
    for (i = 0; i < kThreads; ++i) {
        workers[i].carId = carId;
        workers[i].rounds = rounds;
        workers[i].expected = expected;
    }
    startThreads(threads, workers, kThreads, walkOwnHandles);
    return joinThreads(threads, workers, kThreads);
}

/* Four threads on one handle, reading each entry of the walk together: between them they get
   every child and record once. */
static int oneHandle(int32_t carId, int rounds, const Lines* expected)
{
    pthread_t threads[kThreads];
    Worker workers[kThreads];
    int failures = 0;
    int round;
    Handle handle = lib.openPartsDatabase(carId);
    if (!handle)
        return 1;
    for (round = 0; round < rounds; ++round) {
        Lines all = {{0}, 0};
        char line[TEXT_SIZE + 32];
        int32_t child;
        int32_t children = 0;
        int i;
        for (i = 0; i < expected->count; ++i)
            children += !strncmp(expected->lines[i], "root: ", 6);
        for (child = -1; child < children; ++child) {
            int records;
            for (records = 0; records < 2; ++records) {
                int t;
                if (child < 0 && records)
                    continue;
                if (lib.reselectComponent(handle, 0) != 1 ||
                    (child >= 0 && lib.selectComponent(handle, child) != 1))
                    return failures + 1;
                memset(workers, 0, sizeof workers);
                for (t = 0; t < kThreads; ++t) {
                    workers[t].handle = handle;
                    workers[t].records = records;
                }
                startThreads(threads, workers, kThreads, readShared);
                failures += joinThreads(threads, workers, kThreads);
                for (t = 0; t < kThreads; ++t) {
                    for (i = 0; i < workers[t].got.count; ++i) {
                        if (child < 0)
                            snprintf(line, sizeof line, "root: %s", workers[t].got.lines[i]);
                        else
                            snprintf(line, sizeof line, "%d %s: %s", child,
                                     records ? "record" : "child", workers[t].got.lines[i]);
                        addLine(&all, line);
                    }
                    clearLines(&workers[t].got);
                }
            }
        }
        failures += !sameLines(&all, expected);
        clearLines(&all);
    }
    lib.closePartsDatabase(handle);
    return failures;
}

/* A handle closed while another thread walks it: the walker gets only the walk's texts, then
   empty answers; neither crashes nor waits. */
static int closedWhileRead(int32_t carId, int rounds, const Lines* expected)
{
    pthread_t thread;
    Worker worker;
    int failures = 0;
    int round;
    char text[TEXT_SIZE];
    for (round = 0; round < rounds; ++round) {
        struct timespec pause = {0, 200000L * (round % 5)};
        memset(&worker, 0, sizeof worker);
        worker.handle = lib.openPartsDatabase(carId);
        worker.expected = expected;
        if (!worker.handle)
            return failures + 1;
        startThreads(&thread, &worker, 1, readUntilClosed);
        nanosleep(&pause, NULL);
        lib.closePartsDatabase(worker.handle);
        failures += joinThreads(&thread, &worker, 1);
        failures += lib.getPLData(worker.handle, text) != 0 || text[0] != '\0';
    }
    return failures;
}

static int runThreads(int argc, char** argv)
{
    int32_t carId = 0;
    int32_t rounds = 0;
    Lines expected = {{0}, 0};
    Handle handle;
    int failures[3];
    if (argc != 2 || !parseInt32(argv[0], &carId) || !parseInt32(argv[1], &rounds) ||
        rounds < 1)
        return usageError();
    handle = lib.openPartsDatabase(carId);
    if (!handle || !walkAll(handle, &expected) || expected.count == 0) {
        fprintf(stderr, "fennixcall: the vehicle %d cannot be walked\n", carId);
        return 1;
    }
    lib.closePartsDatabase(handle);
    sortLines(&expected);
    printf("one thread: %d texts\n", expected.count);
    failures[0] = ownHandles(carId, rounds, &expected);
    printf("%d threads on handles of their own, %d rounds: %d differences\n", kThreads, rounds,
           failures[0]);
    failures[1] = oneHandle(carId, rounds, &expected);
    printf("%d threads on one handle, %d rounds: %d differences\n", kThreads, rounds,
           failures[1]);
    failures[2] = closedWhileRead(carId, rounds, &expected);
    printf("a handle closed while read, %d rounds: %d differences\n", rounds, failures[2]);
    clearLines(&expected);
    return failures[0] || failures[1] || failures[2] ? 1 : 0;
}

/* Ends the process with handles open, as a shop system that forgets to close them. */
static int runLeave(int argc, char** argv)
{
    int32_t carId = 0;
    Handle first;
    Handle second;
    if (argc != 1 || !parseInt32(argv[0], &carId))
        return usageError();
    first = openHandle(carId);
    second = openHandle(carId);
    if (!first || !second)
        return 1;
    printf("reselectComponent(handle, 0) = %d\n", lib.reselectComponent(first, 0));
    printf("selectComponent(handle, 0) = %d\n", lib.selectComponent(second, 0));
    return 0;
}

enum { kMaxExitThreads = 1000 };

/* What the threads of "exit" tell the main thread, under its lock. */
typedef struct {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    int calling;   /* threads about to make their first call */
    int answered;  /* first calls that returned */
} ExitState;

typedef struct {
    int32_t carId;
    ExitState* state;
} Caller;

static void countExit(ExitState* state, int* counter)
{
    pthread_mutex_lock(&state->lock);
    ++*counter;
    pthread_cond_broadcast(&state->changed);
    pthread_mutex_unlock(&state->lock);
}

/* Opens, walks and sometimes closes handles until the process ends. */
static void* callUntilExit(void* argument)
{
    Caller* caller = argument;
    unsigned round;
    countExit(caller->state, &caller->state->calling);
    for (round = 0;; ++round) {
        Handle handle = lib.openPartsDatabase(caller->carId);
        Lines walk = {{0}, 0};
        if (round == 0)
            countExit(caller->state, &caller->state->answered);
        walkAll(handle, &walk);
        clearLines(&walk);
        if (round % 2)
            lib.closePartsDatabase(handle);
    }
    return NULL;
}

/* Starts the threads, waits until every one is calling and the library has answered one, and
   ends the process (exit, with the threads in the library or waiting for their turn). */
static int runExit(int argc, char** argv)
{
    static ExitState state = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};
    static Caller callers[kMaxExitThreads];
    int32_t carId = 0;
    int32_t count = 0;
    int started = 0;
    int i;
    if (argc != 2 || !parseInt32(argv[0], &carId) || !parseInt32(argv[1], &count) ||
        count < 1 || count > kMaxExitThreads)
        return usageError();
    for (i = 0; i < count; ++i) {
        pthread_t thread;
        callers[i].carId = carId;
        callers[i].state = &state;
        if (pthread_create(&thread, NULL, callUntilExit, &callers[i]) == 0) {
            pthread_detach(thread);
            ++started;
        }
    }
    pthread_mutex_lock(&state.lock);
    while (state.calling < started || (started > 0 && state.answered == 0))
        pthread_cond_wait(&state.changed, &state.lock);
    pthread_mutex_unlock(&state.lock);
    printf("%d threads calling; the process ends\n", started);
    return started == count ? 0 : 1;
}

/* Loads, maps and unloads, ROUNDS times; then one more mapping through the function of the last
   round, after its unload. */
static int runUnload(const char* path, int argc, char** argv)
{
    int32_t code = 0;
    int32_t rounds = 0;
    int32_t first = 0;
    int32_t (*map)(int32_t) = NULL;
    int same = 0;
    int round;
    if (argc != 2 || !parseInt32(argv[0], &code) || !parseInt32(argv[1], &rounds) || rounds < 1)
        return usageError();
    if (!trusted(path))
        return 1;
    for (round = 0; round < rounds; ++round) {
        void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        int32_t answer;
        if (!module) {
            fprintf(stderr, "fennixcall: cannot load %s: %s\n", path, dlerror());
            return 1;
        }
        if (!resolve(module, "mapAPAAtoBRIMOLT", (void**)&map)) {
            dlclose(module);
            return 1;
        }
        answer = map(code);
        if (round == 0)
            first = answer;
        same += answer == first;
        dlclose(module);
    }
    printf("%d rounds of load, mapAPAAtoBRIMOLT(%d) and unload: %d answered %d\n", rounds, code,
           same, first);
    printf("after the last unload: mapAPAAtoBRIMOLT(%d) = %d\n", code, map(code));
    return same == rounds ? 0 : 1;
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
        strcmp(argv[first], "search") && strcmp(argv[first], "forged") &&
        strcmp(argv[first], "leave") && strcmp(argv[first], "threads") &&
        strcmp(argv[first], "unload") && strcmp(argv[first], "exit"))
        return usageError();
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (!strcmp(argv[first], "unload"))
        return runUnload(libraryPath(given, buffer, sizeof buffer), argc - first - 1,
                         argv + first + 1);
    if (!loadLibrary(libraryPath(given, buffer, sizeof buffer)))
        return 1;
    if (!strcmp(argv[first], "map"))
        return runMap(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "walk"))
        return runWalk(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "search"))
        return runSearch(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "leave"))
        return runLeave(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "threads"))
        return runThreads(argc - first - 1, argv + first + 1);
    if (!strcmp(argv[first], "exit"))
        return runExit(argc - first - 1, argv + first + 1);
    return runForged(argc - first - 1, argv + first + 1);
}
