#pragma once

// Where each column of an entry's row stands, in its own table's rows and in EntriesQuery's.

namespace records::columns {

enum Column {
    kNumber,
    kDrawnAt,
    kLotSize,
    kSampleCount,
    kSample,
    kOrigin,
    kVersion,
    kPlanLevel,
    kPlanAql,
    kPlanLetter,
    kPlanAc,
    kPlanRe,
    kPreviousHash,
    kHash,
    kItem,
    kLot,
    kInspector,
    kPlanSeverity,
    kResubmitted,
    kPlanMeasure,
    kClasses,     // a line a class: ClassPlan's fields, tab-separated
    kPlanDouble,  // of a double plan: "Ac2 Re2"
    kSecondOf,    // the draw whose second sample this is
    kAccount,     // the system's account that made the entry: files::Account
    kDrawColumns
};

enum ResultColumn {
    kResultNumber,
    kDrawNumber,
    kJudgedAt,
    kNonconforming,
    kMarked,
    kVerdict,
    kJudgedByLevel,  // the plan's five columns, in the draws table's order
    kResultItem = kJudgedByLevel + 5,
    kResultLot,
    kResultInspector,
    kReason,
    kRemark,
    kResultVersion,
    kResultPreviousHash,
    kResultHash,
    kResultSeverity,
    kResultMeasure,
    kCounts,  // a line a class: name, count, verdict
    kResultDouble,
    kFirstCount,  // of a second sample's result: the first sample's count
    kResultAccount,
    kResultColumns
};

enum DecisionColumn {
    kDecisionNumber,
    kDecidedAt,
    kDecisionItem,
    kDecisionLevel,
    kDecisionAql,
    kDecision,
    kDecisionInspector,
    kDecisionReason,
    kDecisionVersion,
    kDecisionPreviousHash,
    kDecisionHash,
    kDecisionClass,
    kDecisionAccount,
    kDecisionColumns
};

enum ItemColumn {
    kItemNumber,
    kDefinedAt,
    kItemCode,
    kItemName,
    kDrawing,
    kRevision,
    kItemLevel,
    kItemClasses,  // a line a class: name, AQL
    kSampling,
    kInspections,  // a line an inspection item: name, tolerance, instrument
    kItemInspector,
    kItemReason,
    kItemVersion,
    kItemPreviousHash,
    kItemHash,
    kItemAccount,
    kItemColumns
};

enum SignatureColumn {
    kSignatureNumber,
    kSignedAt,
    kSignedEntry,  // the number of the entry signed
    kSignedHash,   // its hash, as the signer saw it
    kMeaning,
    kSigner,      // the account re-authenticated at signing
    kSignerName,  // the signer's printed name
    kSignatureVersion,
    kSignaturePreviousHash,
    kSignatureHash,
    kSignatureAccount,
    kSignatureColumns
};

// Where EntriesQuery puts the columns of each table, after the table's name and the number.
constexpr int kEntryColumns = 2;

}  // namespace records::columns
