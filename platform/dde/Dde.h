#pragma once
// Dynamic data exchange between programs of the same user on this computer: a server registers
// a service name, clients open conversations on a topic of it, and transactions run over them
// (execute, advise links on items). Every instance belongs to the thread that made it: its
// callback runs on that thread from its message loop (modal loops included), and a thread
// waiting for a synchronous transaction keeps serving its own instance meanwhile.
//
// Transport. A registered name is a listening socket in the per-user runtime folder (the one the
// COM runtime uses, private to the user); entries of servers that died are removed by the next
// registration or connection that finds them. Both ends check that the peer runs as the same
// user; a peer of another user is refused. A peer that dies ends its conversations
// (XTYP_DISCONNECT, and a synchronous transaction waiting on it fails with
// DMLERR_SERVER_DIED). Data of a transaction is carried byte for byte whatever its format; more
// than kMaxTransactionData bytes are refused.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "platform/os/WinTypes.h"

struct HCONV__;
struct HSZ__;
struct HDDEDATA__;
using HCONV = HCONV__*;
using HSZ = HSZ__*;
using HDDEDATA = HDDEDATA__*;

using DdeCallbackUlong = std::uintptr_t;
using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, DdeCallbackUlong data1, DdeCallbackUlong data2);

// Transaction types: a class in the high bits, flags in the low ones.
inline constexpr UINT XTYPF_NOBLOCK = 0x0002;
inline constexpr UINT XTYPF_NODATA = 0x0004;
inline constexpr UINT XTYPF_ACKREQ = 0x0008;
inline constexpr UINT XCLASS_MASK = 0xFC00;
inline constexpr UINT XCLASS_BOOL = 0x1000;
inline constexpr UINT XCLASS_DATA = 0x2000;
inline constexpr UINT XCLASS_FLAGS = 0x4000;
inline constexpr UINT XCLASS_NOTIFICATION = 0x8000;
inline constexpr UINT XTYP_MASK = 0x00F0;
inline constexpr UINT XTYP_ERROR = 0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
inline constexpr UINT XTYP_ADVREQ = 0x0020 | XCLASS_DATA | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
inline constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
inline constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
inline constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
inline constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
inline constexpr UINT XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
inline constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_WILDCONNECT = 0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK;

// Acknowledgement flags (the status word of a transaction, and what a flags-class callback
// returns).
inline constexpr UINT DDE_FACK = 0x8000;
inline constexpr UINT DDE_FBUSY = 0x4000;
inline constexpr UINT DDE_FNOTPROCESSED = 0x0000;

// DdeInitialize flags.
inline constexpr DWORD APPCLASS_STANDARD = 0x00000000;
inline constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
inline constexpr DWORD APPCMD_FILTERINITS = 0x00000020;
inline constexpr DWORD CBF_FAIL_SELFCONNECTIONS = 0x00001000;
inline constexpr DWORD CBF_FAIL_CONNECTIONS = 0x00002000;
inline constexpr DWORD CBF_FAIL_ADVISES = 0x00004000;
inline constexpr DWORD CBF_FAIL_EXECUTES = 0x00008000;
inline constexpr DWORD CBF_FAIL_POKES = 0x00010000;
inline constexpr DWORD CBF_FAIL_REQUESTS = 0x00020000;
inline constexpr DWORD CBF_FAIL_ALLSVRXACTIONS = 0x0003f000;
inline constexpr DWORD CBF_SKIP_CONNECT_CONFIRMS = 0x00040000;
inline constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x00080000;
inline constexpr DWORD CBF_SKIP_UNREGISTRATIONS = 0x00100000;
inline constexpr DWORD CBF_SKIP_DISCONNECTS = 0x00200000;
inline constexpr DWORD CBF_SKIP_ALLNOTIFICATIONS = 0x003c0000;

// DdeNameService commands.
inline constexpr UINT DNS_REGISTER = 0x0001;
inline constexpr UINT DNS_UNREGISTER = 0x0002;
inline constexpr UINT DNS_FILTERON = 0x0004;
inline constexpr UINT DNS_FILTEROFF = 0x0008;

// DdeCreateDataHandle: the application keeps the handle and frees it itself.
inline constexpr UINT HDATA_APPOWNED = 0x0001;
// DdeClientTransaction: return at once; XTYP_XACT_COMPLETE reports the answer.
inline constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;
inline constexpr int CP_WINANSI = 1004;

// Errors (DdeGetLastError).
inline constexpr UINT DMLERR_NO_ERROR = 0;
inline constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
inline constexpr UINT DMLERR_BUSY = 0x4001;
inline constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
inline constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
inline constexpr UINT DMLERR_DLL_USAGE = 0x4004;
inline constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
inline constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
inline constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
inline constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
inline constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400a;
inline constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400b;
inline constexpr UINT DMLERR_POSTMSG_FAILED = 0x400c;
inline constexpr UINT DMLERR_REENTRANCY = 0x400d;
inline constexpr UINT DMLERR_SERVER_DIED = 0x400e;
inline constexpr UINT DMLERR_SYS_ERROR = 0x400f;
inline constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
inline constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;

struct CONVCONTEXT;

// Instances. A nonzero *instance re-initializes that instance's flags.
UINT DdeInitializeA(LPDWORD instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);
// Ends the instance's conversations, unregisters its names and forgets it.
BOOL DdeUninitialize(DWORD instance);
// The instance's last error, cleared by the call.
UINT DdeGetLastError(DWORD instance);

// String handles: one per name whatever its case, counted; up to 255 characters.
HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
BOOL DdeKeepStringHandle(DWORD instance, HSZ hsz);
// Copies the name (at most count - 1 characters and the terminator) and answers its length;
// with no buffer, only the length.
DWORD DdeQueryStringA(DWORD instance, HSZ hsz, LPSTR text, DWORD count, int codePage);
// 0 when both name the same string (whatever the case), else -1 or 1.
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

// Registers (DNS_REGISTER) or unregisters (DNS_UNREGISTER; a null name: all of the instance's)
// a service name. Nonzero on success.
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command);

// Conversations. DdeConnect tries each server that registered the name until one accepts the
// topic; 0 with DMLERR_NO_CONV_ESTABLISHED when none does.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, CONVCONTEXT* context);
BOOL DdeDisconnect(HCONV conversation);

// Transactions of a client: XTYP_EXECUTE (the data), XTYP_ADVSTART (with XTYPF_NODATA: a warm
// link), XTYP_ADVSTOP. With a data size of 0xFFFFFFFF the data is a data handle, freed by the
// call. Synchronous: waits up to `timeout` ms for the answer; nonzero when it was
// acknowledged, *result the status word. TIMEOUT_ASYNC: nonzero when sent, *result the
// transaction id; the answer comes as XTYP_XACT_COMPLETE (data1 the id, data2 the status word,
// the data handle nonzero when acknowledged).
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format,
                              UINT type, DWORD timeout, LPDWORD result);
BOOL DdeAbandonTransaction(DWORD instance, HCONV conversation, DWORD transaction);

// The server's side of advise links: calls the callback's XTYP_ADVREQ once for every link on
// the topic and item (data1: the links still to come) before it returns, and hands every answer
// to its client, which gets it as XTYP_ADVDATA. A null topic or item matches every one.
BOOL DdePostAdvise(DWORD instance, HSZ topic, HSZ item);

// Data handles. Data handed to a callback or returned by it belongs to the library unless made
// with HDATA_APPOWNED.
HDDEDATA DdeCreateDataHandle(DWORD instance, LPBYTE source, DWORD size, DWORD offset, HSZ item,
                             UINT format, UINT flags);
HDDEDATA DdeAddData(HDDEDATA data, LPBYTE source, DWORD size, DWORD offset);
// Copies up to `count` bytes from `offset`; with no buffer, answers the size.
DWORD DdeGetData(HDDEDATA data, LPBYTE target, DWORD count, DWORD offset);
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size);
BOOL DdeUnaccessData(HDDEDATA data);
BOOL DdeFreeDataHandle(HDDEDATA data);

namespace platform::dde {

// The most data one transaction carries.
inline constexpr std::size_t kMaxTransactionData = 16u << 20;

// Whether a peer running as `peerUid` may talk to this process: only the same user.
bool peerAllowed(uid_t peerUid);

}  // namespace platform::dde
