/*
 * Turns the bytes of an RSS feed into a list of update items, or into feedUnreadable as soon as
 * something breaks the rules. The size and UTF-8 checks come before any XML is parsed; one reader
 * then walks forward from root to channel to item and cannot go back. The methods pull their
 * tokens through next(), which drops noise and records errors in failed_. A loop over child
 * elements ends with the same false at the closing tag and on an error, so failed_ has to be
 * checked after it. One bad item refuses the whole feed.
 */
#include "platform/updates/linux/UpdateFeed.h"

#include <unicode/ustring.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <charconv>

namespace quellmar::platform {
namespace {

using Unreadable = std::unexpected<UpdateError>;
constexpr Unreadable unreadable{UpdateError::feedUnreadable};

// Without a destination buffer ICU only measures the text, so valid non-empty input ends in
// U_BUFFER_OVERFLOW_ERROR, which counts as success here; a malformed sequence gives a different
// failure code. The cast to int32_t relies on the caller having applied maximumFeedBytes first.
bool isUtf8(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(status);
}

// Takes digits only, after trimming: " 42 " gives 42, while "+42", "4.2" and blank text give none.
// 18446744073709551616, one above the largest 64-bit value, passes the digit check but is refused
// because from_chars reports it as out of range.
std::optional<std::uint64_t> decimal(const QString& text) {
  const std::string digits = text.trimmed().toStdString();
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

class FeedReader {
 public:
  // The XML reader works on the caller's bytes without copying them, so they must outlive this
  // object.
  explicit FeedReader(std::string_view bytes)
      : xml_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) {}

  std::expected<std::vector<UpdateItem>, UpdateError> read() {
    if (!next() || !xml_.isStartDocument()) return unreadable;
    const QString encoding = xml_.documentEncoding().toString();
    if (!encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0) return unreadable;
    if (!next() || !xml_.isStartElement() || xml_.name() != u"rss") return unreadable;
    std::vector<UpdateItem> items;
    while (nextElementInside(u"rss")) {
      // Items of several channels end up in one list, in document order. A channel element that
      // has a namespace is skipped whole, like an unknown element.
      if (xml_.name() != u"channel" || !xml_.namespaceUri().isEmpty()) {
        if (!skipElement()) return unreadable;
        continue;
      }
      while (nextElementInside(u"channel")) {
        if (xml_.name() == u"item" && xml_.namespaceUri().isEmpty()) {
          auto item = readItem();
          if (!item) return Unreadable(item.error());
          items.push_back(std::move(*item));
        } else if (!skipElement()) {
          return unreadable;
        }
      }
      if (failed_) return unreadable;
    }
    if (failed_) return unreadable;
    // Nothing but comments and blanks may follow the root.
    while (next()) {
      if (xml_.isEndDocument()) return items;
    }
    return unreadable;
  }

 private:
  // The next token that matters; false at the end, on an error or on a
  // document type declaration, which is refused outright.
  bool next() {
    while (!xml_.atEnd()) {
      const auto token = xml_.readNext();
      if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference ||
          token == QXmlStreamReader::Invalid) {
        failed_ = true;
        return false;
      }
      if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction ||
          (token == QXmlStreamReader::Characters && xml_.isWhitespace()))
        continue;
      if (token == QXmlStreamReader::EndDocument && xml_.hasError()) {
        failed_ = true;
        return false;
      }
      return true;
    }
    if (xml_.hasError()) failed_ = true;
    return false;
  }

  // Moves to the next child element of the open element `parent`; false at
  // its end (or on an error, which sets failed_). Text between elements of a
  // container is ignored.
  bool nextElementInside(QStringView parent) {
    // Callers must consume each child up to its end tag before asking again; otherwise the child's
    // own descendants would be taken for children of `parent`.
    while (next()) {
      if (xml_.isStartElement()) return true;
      if (xml_.isEndElement() && xml_.name() == parent) return false;
    }
    failed_ = true;
    return false;
  }

  bool skipElement() {
    // Starts at 1 for the element that is already open. For <a><b/></a> the depth goes to 2 at b's
    // start, 1 at its end and 0 at a's end.
    int depth = 1;
    while (depth > 0) {
      if (!next()) return false;
      if (xml_.isStartElement()) ++depth;
      if (xml_.isEndElement()) --depth;
    }
    return true;
  }

  // Joins the pieces the text arrives in, for example on both sides of a comment, up to the end
  // tag of the open element. A child element inside it counts as an error.
  std::optional<QString> text() {
    QString collected;
    while (next()) {
      if (xml_.isCharacters()) {
        collected += xml_.text();
      } else if (xml_.isEndElement()) {
        return collected;
      } else {
        failed_ = true;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::expected<UpdateItem, UpdateError> readItem() {
    UpdateItem item;
    std::optional<std::uint64_t> build;
    while (nextElementInside(u"item")) {
      const bool ours = xml_.namespaceUri() == QLatin1String(updateFeedNamespace.data(), updateFeedNamespace.size());
      const bool plain = xml_.namespaceUri().isEmpty();
      const QString name = xml_.name().toString();
      if (plain && name == u"enclosure") {
        if (item.enclosure) return unreadable;
        // Attributes belong to the current start tag, so they are taken before skipElement() moves
        // on. A missing one becomes an empty string here and is not an error.
        const auto attributes = xml_.attributes();
        const QString ns = QString::fromLatin1(updateFeedNamespace.data(), updateFeedNamespace.size());
        item.enclosure = UpdateEnclosure{
            .url = attributes.value(QString(), QStringLiteral("url")).toString().toStdString(),
            .length = attributes.value(QString(), QStringLiteral("length")).toString().trimmed().toStdString(),
            .signature = attributes.value(ns, QStringLiteral("signature")).toString().toStdString(),
        };
        if (!skipElement()) return unreadable;
        continue;
      }
      if ((ours && (name == u"build" || name == u"version" || name == u"channel")) ||
          (plain && name == u"description")) {
        const auto value = text();
        if (!value) return unreadable;
        // A repeated element overwrites the earlier value, but a build that is not a number
        // refuses the feed at once.
        if (name == u"build") {
          build = decimal(*value);
          if (!build) return unreadable;
        } else if (name == u"version") {
          item.displayVersion = value->trimmed().toStdString();
        } else if (name == u"channel") {
          item.channel = value->trimmed().toStdString();
        } else {
          item.notes = value->trimmed().toStdString();
        }
        continue;
      }
      if (!skipElement()) return unreadable;
    }
    // Only the build is required; the other fields keep their initial state when their element is
    // absent.
    if (failed_ || !build) return unreadable;
    item.build = *build;
    return item;
  }

  QXmlStreamReader xml_;
  bool failed_ = false;
};

}  // namespace

std::expected<std::vector<UpdateItem>, UpdateError> parseUpdateFeed(std::string_view bytes) {
  if (bytes.size() > maximumFeedBytes || !isUtf8(bytes)) return unreadable;
  return FeedReader(bytes).read();
}

}  // namespace quellmar::platform
