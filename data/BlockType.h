#pragma once
// Block types of the data-base file: the high byte of every block's header word. The node
// factory makes nodes of some of them; the others are read by the node classes and by KezDb.

namespace kez {

enum BlockType : int {
    ComponentBlock = 0,
    TableOfContentsBlock = 1,
    InformationTypeBlock = 2,
    BulletinBlock = 3,
    ArticleBlock = 4,            // article record, refers to an article text block
    ImageRecordBlock = 5,        // refers to an image block
    PromBlock = 6,
    TableRecordBlock = 7,        // refers to a table block
    PartBlock = 8,
    LaborBlock = 9,
    ComponentLinkBlock = 10,
    ArticleTextBlock = 13,       // article text in command-string markup
    ImageBlock = 14,
    TableDataBlock = 15,
    RangesBlock = 16,            // child lists by vehicle id
    GroupsBlock = 17,
    IndexHeaderBlock = 18,       // at offset 0
    BitmapBlock = 19,
    MfgCrossReferenceBlock = 20, // a component's qualified name from version "1.8"
    PartDataBlock = 21,
    StringBlock = 22,
    AmPartBlock = 23,
    NodePathBlock = 24,
    ItTableBlock = 25,
    BitMaskBlock = 26,           // a component's qualified name before version "1.8"; the
                                 // A-to-Z index's names blocks of a vehicle
    AtoZNamesBlock = 27,
    AtoZCarsBlock = 28,
    AtoZMapBlock = 29,
    SpecificationsBlock = 31,
    ServiceIntervalBlock = 32,
    UnitTableBlock = 33,
    ConversionTableBlock = 34,
    SpecTypeTableBlock = 35,
    SpecImageTableBlock = 36,
    HtmlArticleBlock = 41,
};

}  // namespace kez
