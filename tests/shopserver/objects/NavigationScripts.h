#pragma once
// Seeded random scripts of a shop system on the parent firm's parts server: choices (of the last
// list, of an older one, two without a navigation between), navigations, steps back, clears,
// GetURL, the vehicle set again (the same object or a new one of the same car) and pauses. A
// script runs twice on new server objects: as it is, and with a browser asking at the pauses
// for the current page or for the page of an address GetURL gave before. Those pages change
// nothing the navigation answers, so both runs must answer the same; each page must list what
// the navigation listed when GetURL gave its address. Scripts with `follows` also follow
// entries of such pages in both runs: the navigation then lists what the page of a level
// listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::test::scripts {

using shop::IiSHOPNavItem;
using shop::IiSHOPNavSet;

enum class Op {
    Navigate,
    Choose,       // an item of the last list, then Navigate
    ChooseOlder,  // an item of a list answered before, then Navigate
    ChooseTwice,  // two items of the last list, then Navigate
    Back,         // RemoveNavState(-1)
    Clear,
    GetURL,
    SetVehicle,   // the same vehicle object again
    NewVehicle,   // a new vehicle object of the same car
    Pause,        // a browser may ask for a page
    Follow,       // an entry of a page whose address GetURL gave, then Navigate
};

struct Step {
    Op op = Op::Navigate;
    unsigned pick = 0;  // which item, list or address, resolved when the step runs
    unsigned other = 0;
};
using Script = std::vector<Step>;

inline const char* nameOf(Op op)
{
    switch (op) {
    case Op::Navigate: return "Navigate";
    case Op::Choose: return "Choose";
    case Op::ChooseOlder: return "ChooseOlder";
    case Op::ChooseTwice: return "ChooseTwice";
    case Op::Back: return "Back";
    case Op::Clear: return "Clear";
    case Op::GetURL: return "GetURL";
    case Op::SetVehicle: return "SetVehicle";
    case Op::NewVehicle: return "NewVehicle";
    case Op::Pause: return "Pause";
    case Op::Follow: return "Follow";
    }
    return "?";
}

// A script of `length` steps; the first navigates, and most choices go down.
inline Script makeScript(std::mt19937& random, std::size_t length, bool follows)
{
    struct Weighted {
        Op op;
        unsigned weight;
    };
    std::vector<Weighted> table = {
        {Op::Navigate, 8}, {Op::Choose, 30}, {Op::ChooseOlder, 3}, {Op::ChooseTwice, 2},
        {Op::Back, 12},    {Op::Clear, 4},   {Op::GetURL, 14},     {Op::SetVehicle, 2},
        {Op::NewVehicle, 1}, {Op::Pause, 16},
    };
    if (follows)
        table.push_back({Op::Follow, 10});
    unsigned total = 0;
    for (const Weighted& w : table)
        total += w.weight;
    Script script{{Op::Navigate, 0, 0}};
    while (script.size() < length) {
        unsigned roll = std::uniform_int_distribution<unsigned>(0, total - 1)(random);
        auto chosen = table.begin();
        while (roll >= chosen->weight)
            roll -= (chosen++)->weight;
        script.push_back({chosen->op, static_cast<unsigned>(random()), static_cast<unsigned>(random())});
    }
    return script;
}

inline std::string describe(const Script& script)
{
    std::ostringstream text;
    for (const Step& step : script) {
        text << nameOf(step.op);
        if (step.op != Op::Navigate && step.op != Op::Back && step.op != Op::Clear &&
            step.op != Op::GetURL && step.op != Op::SetVehicle && step.op != Op::NewVehicle)
            text << "(" << step.pick % 1000 << "," << step.other % 1000 << ")";
        text << " ";
    }
    return text.str();
}

// The entries a page lists, by their texts, in order: the links and a question's own text.
inline std::vector<std::string> pageEntries(const std::string& body)
{
    static const std::regex entry(
        R"(<li class="question">([^<]*)</li>|<a href="NavCollection[^"]*">([^<]*)</a>)");
    std::vector<std::string> texts;
    for (std::sregex_iterator it(body.begin(), body.end(), entry), end; it != end; ++it)
        texts.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return texts;
}

// What a shop system and a browser do with one server object: in this process or through
// BRiShop.
class Session {
public:
    virtual ~Session() = default;
    virtual HRESULT navigate(platform::com::ComPtr<IiSHOPNavSet>& collection) = 0;
    virtual HRESULT addNavState(IiSHOPNavItem* item) = 0;
    virtual HRESULT removeNavState() = 0;
    virtual HRESULT clearNavState() = 0;
    // The URL of the current collection, from the last '/' on ("NavCollection.-2").
    virtual HRESULT getURL(std::string& address) = 0;
    virtual HRESULT setVehicle(bool anotherObject) = 0;
    // A page under this object, by its address ("NavCollection.-2.1"): the status and the
    // body; status 0 when no page can be asked for yet.
    virtual std::pair<int, std::string> page(const std::string& address) = 0;
};

// The shop system's side of a session over a parts server (a server object in this process or
// a proxy of one in BRiShop), which `server_` points to.
template <class Server>
class ServerSession : public Session {
public:
    HRESULT navigate(platform::com::ComPtr<IiSHOPNavSet>& collection) override
    {
        collection.reset();
        return server_ ? server_->Navigate(collection.out()) : E_UNEXPECTED;
    }
    HRESULT addNavState(IiSHOPNavItem* item) override { return server_->AddNavState(item); }
    HRESULT removeNavState() override { return server_->RemoveNavState(-1); }
    HRESULT clearNavState() override { return server_->ClearNavState(); }
    HRESULT getURL(std::string& address) override
    {
        platform::com::Bstr url;
        const HRESULT hr = server_->GetURL(url.out());
        const std::string text = url.ansi();
        address = text.substr(text.rfind('/') + 1);
        if (SUCCEEDED(hr))
            base_ = text.substr(0, text.rfind('/') + 1);
        return hr;
    }

protected:
    Server* server_ = nullptr;
    std::string base_;  // the object's URL, once GetURL gave it
};

struct Run {
    std::vector<std::string> transcript;  // what the shop system and the followed pages saw
    std::vector<std::string> faults;      // pages that answered otherwise than their level
};

// Runs the script; with `pages`, a browser asks for level pages at the pauses (picked by a
// random sequence of its own, so that the script's steps stay the same).
class Runner {
public:
    Runner(Session& session, bool pages, unsigned seed)
        : session_(session), pages_(pages), browser_(seed)
    {
    }

    Run run(const Script& script)
    {
        for (std::size_t i = 0; i < script.size(); ++i) {
            step_ = i;
            perform(script[i]);
        }
        return std::move(run_);
    }

private:
    struct Listed {
        platform::com::ComPtr<IiSHOPNavSet> collection;
        std::vector<std::string> texts;
    };
    struct Address {
        std::string address;
        std::vector<std::string> texts;
        bool question = false;  // a vehicle question's, not a level's
    };

    void note(const std::string& line)
    {
        run_.transcript.push_back(std::to_string(step_) + " " + line);
    }
    void fault(const std::string& line)
    {
        run_.faults.push_back("step " + std::to_string(step_) + ": " + line);
    }

    // Vehicle questions are numbered by the process: each run names them by their order.
    std::string collectionName(LONG number)
    {
        if (number < 30000)
            return std::to_string(number);
        auto [known, added] = questions_.try_emplace(number, questions_.size());
        return "q" + std::to_string(known->second);
    }
    std::string addressName(const std::string& address)
    {
        static const std::regex numbered(R"(NavCollection\.(-?\d+)(.*))");
        std::smatch parts;
        if (!std::regex_match(address, parts, numbered))
            return address;
        return "NavCollection." + collectionName(std::stol(parts[1].str())) + parts[2].str();
    }

    static std::string textOf(IiSHOPNavSet* set, HRESULT (IiSHOPNavSet::*member)(BSTR*))
    {
        platform::com::Bstr text;
        (set->*member)(text.out());
        return text.ansi();
    }
    static platform::com::ComPtr<IiSHOPNavItem> itemAt(IiSHOPNavSet* set, LONG position)
    {
        platform::com::Variant entry;
        if (FAILED(set->get_Item(position, &entry)) || entry.vt != VT_DISPATCH || !entry.pdispVal)
            return {};
        platform::com::ComPtr<IiSHOPNavItem> item;
        entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
        return item;
    }
    static LONG countOf(IiSHOPNavSet* set)
    {
        LONG count = 0;
        set->get_Count(&count);
        return count;
    }

    void navigate()
    {
        platform::com::ComPtr<IiSHOPNavSet> collection;
        const HRESULT hr = session_.navigate(collection);
        std::ostringstream line;
        line << "navigate 0x" << std::hex << static_cast<unsigned long>(hr) << std::dec;
        if (SUCCEEDED(hr) && collection) {
            Listed listed{collection, {}};
            LONG number = 0;
            collection->get_Number(&number);
            const std::string owner = textOf(collection.get(), &IiSHOPNavSet::get_Owner);
            line << " " << owner << " " << collectionName(number) << ":";
            for (LONG i = 1; i <= countOf(collection.get()); ++i) {
                platform::com::ComPtr<IiSHOPNavItem> item = itemAt(collection.get(), i);
                platform::com::Bstr text;
                LONG value = 0;
                item->get_Text(text.out());
                item->get_Value(&value);
                line << " " << text.ansi() << "=" << value;
                listed.texts.push_back(text.ansi());
            }
            answered_.push_back(listed);
            current_ = listed.texts;
            hasCurrent_ = true;
            currentIsQuestion_ = owner == "QSVehicle";
        }
        note(line.str());
    }

    void add(IiSHOPNavSet* from, unsigned pick)
    {
        const LONG count = countOf(from);
        if (count == 0) {
            note("add nothing");
            return;
        }
        const LONG position = static_cast<LONG>(pick % static_cast<unsigned>(count)) + 1;
        std::ostringstream line;
        line << "add " << position << " 0x" << std::hex
             << static_cast<unsigned long>(session_.addNavState(itemAt(from, position).get()));
        note(line.str());
    }

    void perform(const Step& step)
    {
        switch (step.op) {
        case Op::Navigate:
            navigate();
            break;
        case Op::Choose:
        case Op::ChooseTwice:
            if (answered_.empty())
                return note("no list");
            add(answered_.back().collection.get(), step.pick);
            if (step.op == Op::ChooseTwice)
                add(answered_.back().collection.get(), step.other);
            navigate();
            break;
        case Op::ChooseOlder:
            if (answered_.empty())
                return note("no list");
            add(answered_[step.other % answered_.size()].collection.get(), step.pick);
            navigate();
            break;
        case Op::Back:
            note("back 0x" + hex(session_.removeNavState()));
            break;
        case Op::Clear:
            note("clear 0x" + hex(session_.clearNavState()));
            break;
        case Op::GetURL: {
            std::string address;
            const HRESULT hr = session_.getURL(address);
            note("url 0x" + hex(hr) + " " + addressName(address));
            if (SUCCEEDED(hr) && hasCurrent_)
                addresses_.push_back({address, current_, currentIsQuestion_});
            break;
        }
        case Op::SetVehicle:
        case Op::NewVehicle:
            note("vehicle 0x" + hex(session_.setVehicle(step.op == Op::NewVehicle)));
            // Another vehicle object's levels are numbered anew: the addresses given before
            // name them no longer, nor does the current page a level.
            if (step.op == Op::NewVehicle) {
                addresses_.clear();
                hasCurrent_ = false;
            }
            break;
        case Op::Pause:
            if (pages_)
                browse();
            break;
        case Op::Follow:
            follow(step);
            break;
        }
    }

    static std::string hex(HRESULT hr)
    {
        std::ostringstream text;
        text << std::hex << static_cast<unsigned long>(hr);
        return text.str();
    }

    // The browser asks for the current page or for the page of an address GetURL gave.
    void browse()
    {
        const unsigned pick = static_cast<unsigned>(browser_());
        const bool currentPage = addresses_.empty() || pick % 3 == 0;
        if (currentPage && !hasCurrent_)
            return;
        const Address asked = currentPage ? Address{"NavCollection", current_}
                                          : addresses_[pick % addresses_.size()];
        const auto [status, body] = session_.page(asked.address);
        if (status == 0)
            return;
        if (status != 200) {
            fault(asked.address + " answered " + std::to_string(status));
            return;
        }
        std::vector<std::string> listed = pageEntries(body);
        std::vector<std::string> expected = asked.texts;
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        if (listed != expected)
            fault(asked.address + " lists " + join(listed) + " instead of " + join(expected));
    }

    // An entry of a page whose address GetURL gave (the current page's when none was given),
    // then Navigate, which answers what the page listed.
    void follow(const Step& step)
    {
        if (addresses_.empty())
            return note("no address");
        const Address& level = addresses_[step.other % addresses_.size()];
        const std::size_t count = std::max<std::size_t>(level.texts.size(), 1);
        const std::string address =
            level.address + "." + std::to_string(step.pick % count + 1);
        const auto [status, body] = session_.page(address);
        if (status == 0)
            return note("no page");
        const std::vector<std::string> shown = pageEntries(body);
        note("follow " + addressName(address) + " " + std::to_string(status) + " " +
             join(shown));
        if (status != 200)
            return;
        current_ = shown;
        hasCurrent_ = true;
        navigate();
        // A vehicle question's answer is no navigation state: the navigation goes on with the
        // states the shop system left.
        if (level.question)
            return;
        std::vector<std::string> listed = answered_.empty() ? std::vector<std::string>()
                                                              : answered_.back().texts;
        std::vector<std::string> sortedShown = shown;
        std::sort(listed.begin(), listed.end());
        std::sort(sortedShown.begin(), sortedShown.end());
        if (listed != sortedShown)
            note("FOLLOWED PAGE LISTS " + join(sortedShown) + " BUT THE NAVIGATION " +
                 join(listed));
    }

    static std::string join(const std::vector<std::string>& texts)
    {
        std::string all = "[";
        for (const std::string& text : texts)
            all += (all.size() > 1 ? "|" : "") + text;
        return all + "]";
    }

    Session& session_;
    bool pages_;
    std::mt19937 browser_;
    Run run_;
    std::size_t step_ = 0;
    std::vector<Listed> answered_;
    std::vector<std::string> current_;
    bool hasCurrent_ = false;
    bool currentIsQuestion_ = false;
    std::vector<Address> addresses_;
    std::map<LONG, std::size_t> questions_;
};

// The first line where two transcripts differ, for the failure's message.
inline std::string firstDifference(const std::vector<std::string>& quiet,
                                   const std::vector<std::string>& browsed)
{
    for (std::size_t i = 0; i < std::max(quiet.size(), browsed.size()); ++i) {
        const std::string a = i < quiet.size() ? quiet[i] : "(end)";
        const std::string b = i < browsed.size() ? browsed[i] : "(end)";
        if (a != b)
            return "without pages: " + a + "\n   with pages: " + b;
    }
    return {};
}

// Runs each seed's script without and with pages on sessions `open` makes; a failure names the
// seed and prints the script, the first difference and the pages that answered otherwise.
// Transcripts that claim the followed page and the navigation disagree fail too.
inline void checkScripts(const std::function<std::unique_ptr<Session>(unsigned seed)>& open,
                         unsigned firstSeed, unsigned scripts, std::size_t length, bool follows)
{
    for (unsigned seed = firstSeed; seed < firstSeed + scripts; ++seed) {
        std::mt19937 random(seed);
        const Script script = makeScript(random, length, follows);
        std::unique_ptr<Session> quietSession = open(seed);
        const Run quiet = Runner(*quietSession, false, seed).run(script);
        quietSession.reset();
        std::unique_ptr<Session> browsedSession = open(seed);
        const Run browsed = Runner(*browsedSession, true, seed).run(script);
        browsedSession.reset();
        const std::string difference = firstDifference(quiet.transcript, browsed.transcript);
        std::string followFaults;
        for (const std::string& line : quiet.transcript)
            if (line.find("FOLLOWED PAGE LISTS") != std::string::npos)
                followFaults += line + "\n";
        std::string pageFaults;
        for (const std::string& line : browsed.faults)
            pageFaults += line + "\n";
        if (difference.empty() && followFaults.empty() && pageFaults.empty())
            continue;
        std::string transcript;
        for (const std::string& line : browsed.transcript)
            transcript += "  " + line + "\n";
        ADD_FAILURE() << "seed " << seed << ", script: " << describe(script) << "\n"
                      << difference << "\n"
                      << followFaults << pageFaults << "transcript with pages:\n"
                      << transcript;
    }
}

}  // namespace kez::test::scripts
