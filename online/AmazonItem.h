#pragma once

#include <QString>

#include <memory>

// One product of the product search: its id, page and pictures.
class AmazonItem {
public:
    virtual ~AmazonItem() = default;
    QString asin;
    QString detailPageURL;
    QString smallImageURL;
    QString mediumImageURL;
    QString largeImageURL;
};

// A music product (as a rule an album release) with the attributes the search answers.
class AmazonMusicItem : public AmazonItem {
public:
    QString artist;
    QString binding;
    QString EAN;
    QString format;
    QString label;
    QString manufacturer;
    QString productGroup;
    QString productTypeName;
    QString publisher;
    QString releaseDate;
    QString PublicationDate;
    QString title;
    QString studio;
    QString SKU;
    QString numberOfDiscs;
    // Filled by the sheet, not by the answer.
    QString comments;
};

using AmazonMusicItemPtr = std::shared_ptr<AmazonMusicItem>;
