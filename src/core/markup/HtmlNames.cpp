// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/HtmlNames.h"

#include <QHash>
#include <algorithm>

namespace markup
{

namespace
{

// An element and its own attributes, space separated.
struct ElementRow {
    const char* name;
    const char* attributes;
};

constexpr const char* EveryElement =
    "id class style title lang dir accesskey tabindex hidden contenteditable draggable "
    "spellcheck translate onclick ondblclick onmousedown onmouseup onmouseover onmousemove "
    "onmouseout onkeypress onkeydown onkeyup";

constexpr const char* Cell = "align char charoff valign";
constexpr const char* Media = "src crossorigin preload autoplay loop muted controls";

constexpr ElementRow Elements[] = {
    {"a", "charset type name href hreflang rel rev shape coords target onfocus onblur download "
          "ping referrerpolicy"},
    {"abbr", ""},
    {"acronym", ""},
    {"address", ""},
    {"applet", "codebase archive code object alt name width height align hspace vspace"},
    {"area", "shape coords href nohref alt target onfocus onblur download ping rel "
             "referrerpolicy"},
    {"article", ""},
    {"aside", ""},
    {"audio", Media},
    {"b", ""},
    {"base", "href target"},
    {"basefont", "size color face"},
    {"bdi", ""},
    {"bdo", ""},
    {"big", ""},
    {"blockquote", "cite"},
    {"body", "onload onunload background text link vlink alink bgcolor"},
    {"br", "clear"},
    {"button", "name value type disabled onfocus onblur autofocus form formaction formenctype "
               "formmethod formnovalidate formtarget"},
    {"canvas", "width height"},
    {"caption", "align"},
    {"center", ""},
    {"cite", ""},
    {"code", ""},
    {"col", "span width align char charoff valign"},
    {"colgroup", "span width align char charoff valign"},
    {"data", "value"},
    {"datalist", ""},
    {"dd", ""},
    {"del", "cite datetime"},
    {"details", "open name"},
    {"dfn", ""},
    {"dialog", "open"},
    {"dir", "compact"},
    {"div", "align"},
    {"dl", "compact"},
    {"dt", ""},
    {"em", ""},
    {"embed", "src type width height"},
    {"fieldset", "disabled form name"},
    {"figcaption", ""},
    {"figure", ""},
    {"font", "size color face"},
    {"footer", ""},
    {"form", "action method enctype accept accept-charset name onsubmit onreset target "
             "autocomplete novalidate"},
    {"frame", "longdesc name src frameborder marginwidth marginheight noresize scrolling"},
    {"frameset", "rows cols onload onunload"},
    {"h1", "align"},
    {"h2", "align"},
    {"h3", "align"},
    {"h4", "align"},
    {"h5", "align"},
    {"h6", "align"},
    {"head", "profile"},
    {"header", ""},
    {"hgroup", ""},
    {"hr", "align noshade size width color"},
    {"html", "version"},
    {"i", ""},
    {"iframe", "longdesc name src frameborder marginwidth marginheight scrolling align height "
               "width allow allowfullscreen loading referrerpolicy sandbox srcdoc"},
    {"img", "src alt longdesc name height width usemap ismap align border hspace vspace "
            "crossorigin decoding loading referrerpolicy sizes srcset"},
    {"input", "type name value checked disabled readonly size maxlength src alt usemap ismap "
              "onfocus onblur onselect onchange accept align autocomplete autofocus form "
              "formaction formenctype formmethod formnovalidate formtarget height list max min "
              "minlength multiple pattern placeholder required step width"},
    {"ins", "cite datetime"},
    {"isindex", "prompt"},
    {"kbd", ""},
    {"label", "for onfocus onblur form"},
    {"legend", "align"},
    {"li", "type value"},
    {"link", "charset href hreflang type rel rev media target as crossorigin integrity "
             "referrerpolicy sizes"},
    {"main", ""},
    {"map", "name"},
    {"mark", ""},
    {"menu", "compact"},
    {"meta", "http-equiv name content scheme charset"},
    {"meter", "value min max low high optimum"},
    {"nav", ""},
    {"noframes", ""},
    {"noscript", ""},
    {"object", "declare classid codebase data type codetype archive standby height width usemap "
               "name align border hspace vspace form"},
    {"ol", "type compact start reversed"},
    {"optgroup", "disabled label"},
    {"option", "selected disabled label value"},
    {"output", "for form name"},
    {"p", "align"},
    {"param", "name value valuetype type"},
    {"picture", ""},
    {"pre", "width"},
    {"progress", "value max"},
    {"q", "cite"},
    {"rp", ""},
    {"rt", ""},
    {"ruby", ""},
    {"s", ""},
    {"samp", ""},
    {"script", "charset type src defer language async crossorigin integrity nomodule "
               "referrerpolicy"},
    {"search", ""},
    {"section", ""},
    {"select", "name size multiple disabled onfocus onblur onchange autocomplete autofocus form "
               "required"},
    {"slot", "name"},
    {"small", ""},
    {"source", "src type srcset sizes media width height"},
    {"span", ""},
    {"strike", ""},
    {"strong", ""},
    {"style", "type media"},
    {"sub", ""},
    {"summary", ""},
    {"sup", ""},
    {"table", "summary width border frame rules cellspacing cellpadding align bgcolor"},
    {"tbody", Cell},
    {"td", "abbr axis headers scope rowspan colspan align char charoff valign nowrap bgcolor "
           "width height"},
    {"template", ""},
    {"textarea", "name rows cols disabled readonly onfocus onblur onselect onchange "
                 "autocomplete autofocus form maxlength minlength placeholder required wrap"},
    {"tfoot", Cell},
    {"th", "abbr axis headers scope rowspan colspan align char charoff valign nowrap bgcolor "
           "width height"},
    {"thead", Cell},
    {"time", "datetime"},
    {"title", ""},
    {"tr", "align char charoff valign bgcolor"},
    {"track", "kind src srclang label default"},
    {"tt", ""},
    {"u", ""},
    {"ul", "type compact"},
    {"var", ""},
    {"video", "src crossorigin preload autoplay loop muted controls poster width height "
              "playsinline"},
    {"wbr", ""},
};

// Browsers never keep these open (isindex is no longer one of them).
constexpr const char* VoidElements = "area base basefont bgsound br col embed frame hr img input "
                                     "keygen link meta param source track wbr";

constexpr const char* BooleanAttributes =
    "allowfullscreen async autofocus autoplay checked compact controls declare default defer "
    "disabled formnovalidate hidden ismap loop multiple muted nohref nomodule noresize noshade "
    "novalidate nowrap open playsinline readonly required reversed selected";

// The values of an attribute, of the elements named (none: of every element).
struct ValueRow {
    const char* attribute;
    const char* elements;
    const char* values;
};

constexpr const char* Embedded = "img applet object iframe input embed";

constexpr ValueRow Values[] = {
    {"align", Embedded, "top middle bottom left right"},
    {"align", "caption legend", "top bottom left right"},
    {"align", "col colgroup tbody td tfoot th thead tr", "left center right justify char"},
    {"align", "", "left center right justify"},
    {"valign", "", "top middle bottom baseline"},
    {"target", "", "_blank _self _parent _top"},
    {"method", "", "get post"},
    {"formmethod", "", "get post"},
    {"enctype", "", "application/x-www-form-urlencoded multipart/form-data text/plain"},
    {"formenctype", "", "application/x-www-form-urlencoded multipart/form-data text/plain"},
    {"formtarget", "", "_blank _self _parent _top"},
    {"type", "input",
     "text password checkbox radio submit reset file hidden image button color date "
     "datetime-local email month number range search tel time url week"},
    {"type", "button", "submit reset button"},
    {"type", "ol li", "1 a A i I"},
    {"type", "ul", "disc square circle"},
    {"type", "script", "text/javascript module"},
    {"type", "style link", "text/css"},
    {"shape", "", "rect circle poly default"},
    {"scope", "", "row col rowgroup colgroup"},
    {"dir", "", "ltr rtl auto"},
    {"rules", "", "none groups rows cols all"},
    {"frame", "table", "void above below hsides lhs rhs vsides box border"},
    {"scrolling", "", "auto yes no"},
    {"frameborder", "", "1 0"},
    {"clear", "", "left all right none"},
    {"wrap", "", "soft hard"},
    {"autocomplete", "", "on off"},
    {"preload", "", "none metadata auto"},
    {"loading", "", "lazy eager"},
    {"decoding", "", "sync async auto"},
    {"crossorigin", "", "anonymous use-credentials"},
    {"valuetype", "", "data ref object"},
    {"kind", "", "subtitles captions descriptions chapters metadata"},
    {"contenteditable", "", "true false"},
    {"draggable", "", "true false"},
    {"spellcheck", "", "true false"},
    {"translate", "", "yes no"},
    {"http-equiv", "", "Content-Type Content-Style-Type Content-Script-Type Refresh Default-Style"},
    {"name", "meta", "keywords description author generator viewport robots"},
    {"charset", "meta script link", "Shift_JIS EUC-JP ISO-2022-JP UTF-8"},
    {"rel", "",
     "alternate stylesheet icon author help license next prev search bookmark nofollow "
     "noopener noreferrer canonical"},
    {"referrerpolicy", "",
     "no-referrer no-referrer-when-downgrade origin origin-when-cross-origin same-origin "
     "strict-origin strict-origin-when-cross-origin unsafe-url"},
};

QStringList words(const char* list)
{
    return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
}

bool listed(const char* list, QStringView word)
{
    for (const QString& w : words(list)) {
        if (w == word)
            return true;
    }
    return false;
}

struct Tables {
    QStringList elements;
    QHash<QString, QStringList> attributes; // sorted, with those of every element
    QStringList everyElement;
    QStringList voids;
    QStringList booleans;
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables out;
        out.everyElement = words(EveryElement);
        std::sort(out.everyElement.begin(), out.everyElement.end());
        for (const ElementRow& e : Elements) {
            const QString name = QString::fromLatin1(e.name);
            out.elements.append(name);
            QStringList attributes = words(e.attributes) + out.everyElement;
            std::sort(attributes.begin(), attributes.end());
            attributes.erase(std::unique(attributes.begin(), attributes.end()), attributes.end());
            out.attributes.insert(name, attributes);
        }
        std::sort(out.elements.begin(), out.elements.end());
        out.voids = words(VoidElements);
        out.booleans = words(BooleanAttributes);
        return out;
    }();
    return t;
}

} // namespace

const QStringList& ElementNames()
{
    return tables().elements;
}

bool IsVoidElement(QStringView name)
{
    return tables().voids.contains(name);
}

QStringList AttributeNames(QStringView element)
{
    const Tables& t = tables();
    const auto it = t.attributes.constFind(element.toString());
    return it == t.attributes.cend() ? t.everyElement : *it;
}

bool IsBooleanAttribute(QStringView attribute)
{
    return tables().booleans.contains(attribute);
}

QStringList AttributeValues(QStringView element, QStringView attribute)
{
    // The first row that names the element, else the row for every element.
    for (const ValueRow& row : Values) {
        if (QLatin1String(row.attribute) == attribute &&
            (*row.elements == '\0' || listed(row.elements, element)))
            return words(row.values);
    }
    return {};
}

} // namespace markup
