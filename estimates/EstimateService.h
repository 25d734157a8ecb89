#pragma once
// The estimate service's hand-over and its answers, without the conversation that carries them
// (estimates/service/ holds that). A shop-management program asks for an estimate with a
// request; the hand-over stays open until the estimate is sent (state 0), the user cancels it
// (state 1) or the program ends it; a request meanwhile is refused as busy (state 2). Every
// linked program then gets the answer: a short status, or the estimate's header and one record
// per line, in one of three kinds.
//
// Request (whole 32-bit words; up to 16 bytes read, a longer request only its first 16):
//   0 request id, 4 mode (0 or 2: an estimate is wanted, 4: as 2 with the save prompt first,
//   1 or 3: end the hand-over with that id), 8 vehicle id (0 or absent: none), 12 path flag
//   (its lowest byte; absent: 1). A request of exactly 32 bytes naming no vehicle asks for paths.
//
// Answer kinds: 3 when the hand-over's request named a vehicle; else 2 after mode 2 or 4 and 1
// after mode 0. Kind 1 is EWSHeader with EWSDataRec records, kind 2 EWSHeader2 with
// EWSDataRec2, kind 3 EWSHeader2 with EWSDataRec3. With the path flag, kinds 2 and 3 describe
// each line by the headings above it and report headings without lines as records of class 2.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "estimates/EstimateServiceRecords.h"

namespace kez {

class Estimate;
class EstimateNode;
class EstimateSetup;

struct EWSStatus {
    std::int32_t requestId;
    std::int32_t state;
};
static_assert(sizeof(EWSStatus) == 8);

struct EWSHeader {
    std::int32_t requestId;
    std::int32_t state;
    EstimateCustomerBlock customer;
    EstimateTotalsRecord totals;
    std::int32_t recordCount;
    std::uint32_t reserved;
};
static_assert(sizeof(EWSHeader) == 3368);
static_assert(offsetof(EWSHeader, totals) == 3340);
static_assert(offsetof(EWSHeader, recordCount) == 3360);

struct EWSDataRec {
    char vehicle[kServiceTextSize];
    char description[kServiceTextSize];
    std::int32_t lineClass;
    char itemType[kServiceTextSize];
    std::int16_t quantity;
    std::int16_t padding;
    float amount;
    float extended;
};
static_assert(sizeof(EWSDataRec) == 784);
static_assert(offsetof(EWSDataRec, itemType) == 516);
static_assert(offsetof(EWSDataRec, amount) == 776);

struct EWSHeader2 {
    std::int32_t requestId;
    std::int32_t state;
    EstimateCustomerRecord customer;
    EstimateTotalsRecord totals;
    std::int32_t recordCount;
    std::uint32_t reserved;
};
static_assert(sizeof(EWSHeader2) == 3380);
static_assert(offsetof(EWSHeader2, totals) == 3352);
static_assert(offsetof(EWSHeader2, recordCount) == 3372);

struct EWSDataRec2 {
    std::int16_t version;
    std::int16_t size;
    char vehicle[kServiceTextSize];
    char description[kServiceTextSize];
    std::int32_t lineClass;
    char itemType[kServiceTextSize];
    float quantity;
    float amount;
    float extended;
};
static_assert(sizeof(EWSDataRec2) == 788);
static_assert(offsetof(EWSDataRec2, lineClass) == 516);
static_assert(offsetof(EWSDataRec2, quantity) == 776);

struct EWSDataRec3 {
    EWSDataRec2 line;
    std::int32_t itemNumber;
};
static_assert(sizeof(EWSDataRec3) == 792);

// A request as read from its bytes.
struct EstimateRequest {
    bool readable = false;  // false for fewer than 8 bytes: not processed, nothing changes
    std::int32_t id = 0;
    std::int32_t mode = 0;
    std::int32_t vehicleId = 0;  // 0: none
    bool pathFlag = true;
    bool noVehicle = false;
};
EstimateRequest readEstimateRequest(const void* data, std::size_t size);

// The heading-path state of one answer kind, kept from one answer to the next.
struct HeadingStack {
    static constexpr int kLevels = 20;
    std::array<std::string, kLevels> texts;
    int level = -1;         // of the last heading
    bool reported = false;  // a line came after it
};

struct EstimateServiceState {
    std::int32_t state = 0;        // what the next answer reports: 0 sent, 1 cancelled, 2 busy
    bool handOverOpen = false;
    bool vehicleGiven = false;     // the open hand-over's request named a vehicle (not mode 4)
    bool noVehicle = false;
    std::int32_t storedRequestId = 0;
    std::int32_t refusedRequestId = 0;
    bool handOverPending = false;  // until the next save prompt
    bool keepCurrentEstimate = false;
    std::int32_t answerKind = 1;
    bool pathFlag = false;
    // Posts the advise to the linked programs (set by the service while it runs).
    std::function<void()> postAdvise;
    // Per answer kind (1 to 3): the heading of the plain collector and the heading stack.
    std::array<std::string, 4> headings;
    std::array<HeadingStack, 4> stacks;

    // Opens a hand-over unless one is open.
    bool beginHandOver();
    // How every caller ends the hand-over: the state, the advise (the answer is built during
    // it, from the open hand-over), then the hand-over is closed.
    void endHandOver(std::int32_t newState);

    enum class Outcome {
        NotProcessed,  // unreadable, another mode, or an end request for another id
        Ended,         // an end request closed the hand-over (no advise)
        Refused,       // busy: answered with state 2 through the advise
        Opened,        // the hand-over opened for this request
    };
    // The hand-over's part of an execute: the request's path flag, answer kind and vehicle are
    // taken only when its hand-over opens.
    Outcome takeRequest(const EstimateRequest& request);
    // The kind of the next answer.
    int currentAnswerKind() const;
};

EstimateServiceState& estimateServiceState();

// What one answer collects.
class EWSRecordList {
public:
    EWSRecordList(int kind, const EstimateServiceState& state, bool printPartNumbers,
                  std::string vehicleText);
    int kind() const { return kind_; }
    int count() const { return count_; }
    // Status, header and records as the state asks; empty when no hand-over is open.
    std::vector<char> makeAnswer(Estimate& estimate) const;

private:
    friend void collectLine(EWSRecordList&, EstimateServiceState&, EstimateNode*, int);
    friend void collectLineWithPath(EWSRecordList&, EstimateServiceState&, EstimateNode*, int);
    void addLine(const EstimateNode& line, const std::string& description, bool withPath);
    void addHeading(const std::string& description);
    template <class Record>
    void append(const Record& record);

    int kind_;
    const EstimateServiceState& state_;
    bool printPartNumbers_;
    std::string vehicleText_;
    std::vector<char> records_;
    int count_ = 0;
};

// The line collectors, called with each line and its depth, then once without a line.
void collectLine(EWSRecordList& list, EstimateServiceState& state, EstimateNode* line, int depth);
void collectLineWithPath(EWSRecordList& list, EstimateServiceState& state, EstimateNode* line,
                         int depth);

// The answer to an advise: the estimate's lines collected by the kind's collector, then the
// answer made from them (kinds 2 and 3 recompute the totals first).
std::vector<char> buildEstimateAnswer(Estimate& estimate, EstimateServiceState& state,
                                      const EstimateSetup& setup);

}  // namespace kez
