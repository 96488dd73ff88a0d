#pragma once

// A command of tolbek-draw as its command line asks for it, read once by the program and handed
// as it is to the module that carries it out.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolbek_draw {

enum class Command {
    kDraw,
    kSecondSample,
    kPlan,
    kOc,
    kList,
    kShow,
    kVerify,
    kBackup,
    kStationKey,
    kCheckpoint,
    kVerifyCheckpoint,
    kProve,
    kProveConsistency,
    kCheckProof,
    kSign,
    kResult,
    kScheme,
    kDecide,
    kDefineItem,
    kItems,
    kPush,
    kLedgerStatus,
    kLedgerSchema
};

struct Request {
    Command command = Command::kDraw;
    // N n of a draw (N alone with --level); N LEVEL [AQL] of --plan and --oc; ITEM LEVEL AQL of
    // --scheme
    std::vector<std::string> arguments;
    int columns = 1;
    bool record = true;
    std::string level;  // a draw's n from the plan of this level...
    std::string aql;    // ...and this AQL
    // normal, tightened or reduced: of --plan and --oc, and of a draw's plan (else its series')
    std::string severity;
    std::string measure;          // --plan, --oc: a core::MeasureName, or what the AQL gives
    bool doubleSampling = false;  // --plan, --oc: the double plan
    // --class: NAME=AQL, each a class of defect of a draw by --level; NAME alone with --scheme
    // and --decide.
    std::vector<std::string> classes;
    std::string className;  // the class of the series asked about
    // --define-item: the item's name, drawing and revision; its inspection items as
    // NAME|TOLERANCE|INSTRUMENT.
    std::string itemName;
    std::string drawing;
    std::string revision;
    std::vector<std::string> inspections;
    bool resubmitted = false;  // a draw of a lot inspected again
    std::string decision;      // --decide: a core::DecisionName
    std::string item;          // the lot's texts, of a draw or completing a result's
    std::string lot;
    std::string inspector;
    long long number = 0;  // --show, --result, --second-sample, --prove, --sign
    // --sign: what the signature means (a records::MeaningText or its label), the signer's
    // printed name, and the login to prove (this session's by default).
    std::string meaning;
    std::string signer;
    std::string login;
    // --result: the nonconforming items as "12,345", or their count; the verdict of a draw
    // without a plan ("accept" or "reject"); the reason for a correction; a remark.
    std::optional<std::string> nonconforming;
    std::optional<int> count;
    std::vector<std::pair<std::string, int>> classCounts;  // --count NAME=D,NAME=D
    std::string verdict;
    std::string reason;
    std::string remark;
    std::optional<long long> newest;  // --list: the newest COUNT, or all
    bool csv = false;
    bool ledger = false;  // --verify --ledger
    std::string file;     // --pdf, --backup, --verify-checkpoint, --prove-consistency,
                          // --check-proof
    std::string key;      // the station's public key: --check-proof; --verify-checkpoint, else
                          // this station's
};

}  // namespace tolbek_draw
