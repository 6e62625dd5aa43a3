// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese texts for libtidy's report codes; %1, %2, %3 stand for its arguments in order.
#include "core/markup/PageCheck.h"

#include <tidy/tidy.h>
#include <tidy/tidyenum.h>

#include <QStringList>

namespace markup
{

namespace
{

const char* japaneseText(int code)
{
    switch (code) {
    case ADDED_MISSING_CHARSET:
        return "%1 に文字コードの宣言 <meta charset> がありません。";
    case ANCHOR_NOT_UNIQUE:
        return "%1 のアンカー名 \"%2\" は、ほかの場所でも使われています。";
    case APOS_UNDEFINED:
        return "文字参照「&apos;」は XML と XHTML でしか使えません。";
    case ATTR_VALUE_NOT_LCASE:
        return "%1 の属性値 \"%2\" は、XHTML では小文字で書きます。";
    case ATTRIBUTE_IS_NOT_ALLOWED:
        return "%1 のような独自の要素には、属性 \"is\" を付けられません。";
    case ATTRIBUTE_VALUE_REPLACED:
    case BAD_ATTRIBUTE_VALUE_REPLACED:
    case BAD_ATTRIBUTE_VALUE:
        return "%1 の属性 \"%2\" の値 \"%3\" は正しくありません。";
    case BACKSLASH_IN_URI:
    case FIXED_BACKSLASH:
        return "%1 の URI に「\\」があります。区切りには「/」を使います。";
    case BAD_CDATA_CONTENT:
        return "スクリプトやスタイルの中で「</」の後に英字が続いています。「<\\/」と書きます。";
    case BAD_SUMMARY_HTML5:
        return "%1 の属性 \"summary\" は HTML5 で廃止されました。";
    case BAD_SURROGATE_LEAD:
        return "下位サロゲート U+%1 の前に、対になる上位サロゲートがありません。";
    case BAD_SURROGATE_PAIR:
        return "サロゲートペア U+%1 U+%2 は範囲の外にあり、文字になりません。";
    case BAD_SURROGATE_TAIL:
        return "上位サロゲート U+%1 の後に、対になる下位サロゲートがありません。";
    case CANT_BE_NESTED:
        return "%1 は入れ子にできません。";
    case COERCE_TO_ENDTAG:
        return "<%1> は終了タグ </%2> の書き間違いと思われます。";
    case CONTENT_AFTER_BODY:
        return "</body> の後に内容があります。";
    case CUSTOM_TAG_DETECTED:
        return "独自の要素 %1 があります。%2として扱います。";
    case DISCARDING_UNEXPECTED:
        return "ここにあってはならない %1 があります。";
    case DOCTYPE_AFTER_TAGS:
        return "<!DOCTYPE> は、どの要素よりも前に書きます。";
    case DUPLICATE_FRAMESET:
        return "<frameset> がもう一つあります。";
    case ELEMENT_NOT_EMPTY:
        return "%1 は空でないか、閉じられていません。";
    case ELEMENT_VERS_MISMATCH_ERROR:
    case ELEMENT_VERS_MISMATCH_WARN:
        return "%1 は %2 では使えない要素です。";
    case ENCODING_MISMATCH:
        return "指定された文字コード %1 と、実際の文字コード %2 が違います。";
    case ESCAPED_ILLEGAL_URI:
    case ILLEGAL_URI_REFERENCE:
        return "%1 の URI に、そのままでは書けない文字があります。";
    case FILE_CANT_OPEN:
        return "\"%1\" を開けません。";
    case FILE_CANT_OPEN_CFG:
        return "設定ファイル \"%1\" を開けません。";
    case FILE_NOT_FILE:
        return "\"%1\" はファイルではありません。";
    case FOUND_STYLE_IN_BODY:
    case MOVED_STYLE_TO_HEAD:
        return "<style> が <body> の中にあります。<head> の中に書きます。";
    case ID_NAME_MISMATCH:
        return "%1 の属性 \"id\" と \"name\" の値が違います。";
    case ILLEGAL_NESTING:
        return "%1 を入れ子にするのは誤りです。";
    case ILLEGAL_URI_CODEPOINT:
        return "%1 の URI に、使えない文字があります。";
    case INSERTING_AUTO_ATTRIBUTE:
        return "%1 に属性 \"%2\" がありません (値は \"%3\" です)。";
    case INSERTING_TAG:
        return "ここに必要な <%1> が省かれています。";
    case INVALID_ATTRIBUTE:
        return "%1 の属性名 \"%2\" (値 \"%3\") は正しくありません。";
    case INVALID_NCR:
        return "数値文字参照 %2 は文字になりません。";
    case INVALID_SGML_CHARS:
        return "HTML で使えない文字 (文字コード %2) があります。";
    case INVALID_UTF8:
        return "UTF-8 として正しくないバイト (%2) があります。";
    case INVALID_UTF16:
        return "UTF-16 として正しくないサロゲートペア (%2) があります。";
    case INVALID_XML_ID:
        return "%1 の属性 \"name\" の値は、\"id\" としては使えません。";
    case JOINING_ATTRIBUTE:
        return "%1 に属性 \"%2\" が二つ以上あります。";
    case MALFORMED_COMMENT:
    case MALFORMED_COMMENT_WARN:
        return "コメントの中で「-」が続いています。";
    case MALFORMED_COMMENT_DROPPING:
        return "コメントの始まり「<!--」の「-」が足りません。";
    case MALFORMED_COMMENT_EOS:
        return "コメントが閉じられないまま、ページが終わっています。";
    case MALFORMED_DOCTYPE:
        return "<!DOCTYPE> の書き方が正しくありません。";
    case MISMATCHED_ATTRIBUTE_ERROR:
    case MISMATCHED_ATTRIBUTE_WARN:
        return "%1 の属性 \"%2\" は %3 では使えません。";
    case MISSING_ATTR_VALUE:
        return "%1 の属性 \"%2\" に値がありません。";
    case MISSING_ATTRIBUTE:
        return "%1 に必要な属性 \"%2\" がありません。";
    case MISSING_DOCTYPE:
        return "<!DOCTYPE> 宣言がありません。";
    case MISSING_ENDTAG_BEFORE:
        return "%2 の前に </%1> がありません。";
    case MISSING_ENDTAG_FOR:
        return "</%1> がありません。";
    case MISSING_ENDTAG_OPTIONAL:
        return "終了タグ </%1> が省かれています。";
    case MISSING_IMAGEMAP:
        return "%1 には、ページの中のイメージマップ (属性 \"usemap\") を使います。";
    case MISSING_QUOTEMARK:
        return "%1 の属性値を閉じる引用符がありません。";
    case MISSING_QUOTEMARK_OPEN:
        return "属性 \"%1\" の値が引用符で囲まれていません。";
    case MISSING_SEMICOLON_NCR:
        return "数値文字参照 \"%1\" の終わりに「;」がありません。";
    case MISSING_SEMICOLON:
        return "文字参照 \"%1\" の終わりに「;」がありません。";
    case MISSING_STARTTAG:
        return "開始タグ <%1> がありません。";
    case MISSING_TITLE_ELEMENT:
        return "<title> がありません。";
    case NESTED_EMPHASIS:
        return "%1 の中に、同じ %1 が入れ子になっています。";
    case NESTED_QUOTATION:
        return "<q> の中に <q> があります。書き間違いではありませんか。";
    case NEWLINE_IN_URI:
        return "%1 の URI の中に改行があります。";
    case NOFRAMES_CONTENT:
        return "%1 が <noframes> の中にありません。";
    case NON_MATCHING_ENDTAG:
        return "この要素が閉じられる前に </%2> があります。";
    case OBSOLETE_ELEMENT:
        return "%1 は古い要素です。%2 を使います。";
    case OPTION_REMOVED:
        return "設定 \"%1\" はなくなりました。";
    case OPTION_REMOVED_APPLIED:
        return "設定 \"%1\" は \"%2\" になり、値 \"%3\" を使います。";
    case OPTION_REMOVED_UNAPPLIED:
        return "設定 \"%1\" は \"%2\" になりましたが、値を移せません。";
    case PREVIOUS_LOCATION:
        return "<%1> はこの前にもあります。";
    case PROPRIETARY_ATTR_VALUE:
        return "%1 の属性値 \"%2\" は標準の値ではありません。";
    case PROPRIETARY_ATTRIBUTE:
        return "%1 の属性 \"%2\" は標準の属性ではありません。";
    case PROPRIETARY_ELEMENT:
        return "%1 は W3C の標準にない要素です。";
    case REMOVED_HTML5:
        return "%1 は HTML5 で廃止された要素です。";
    case REPEATED_ATTRIBUTE:
        return "%1 に属性 \"%3\" が二つ以上あります。値 \"%2\" のほうは使われません。";
    case REPLACING_ELEMENT:
        return "%1 は %2 の書き間違いと思われます。";
    case REPLACING_UNEX_ELEMENT:
        return "ここにあってはならない %1 があります (%2 と思われます)。";
    case SPACE_PRECEDING_XMLDECL:
        return "XML 宣言の前に空白があります。";
    case STRING_CONTENT_LOOKS:
        return "ページの内容は %1 と思われます。";
    case STRING_ARGUMENT_BAD:
        return "設定 \"%1\" の値 \"%2\" は正しくありません。";
    case STRING_DOCTYPE_GIVEN:
        return "文書型は \"%1\" です。";
    case STRING_MISSING_MALFORMED:
        return "設定 \"%1\" の値がないか、正しくありません。";
    case STRING_MUTING_TYPE:
        return "種類 \"%1\" のメッセージは表示しません。";
    case STRING_NO_SYSID:
        return "文書型宣言にシステム識別子がありません。";
    case STRING_UNKNOWN_OPTION:
        return "設定 \"%1\" はありません。";
    case SUSPECTED_MISSING_QUOTE:
        return "属性値の引用符が閉じられていないようです。";
    case TAG_NOT_ALLOWED_IN:
        return "%1 は <%2> の中には書けません。";
    case TOO_MANY_ELEMENTS_IN:
        return "<%2> の中の %1 が多すぎます。";
    case TOO_MANY_ELEMENTS:
        return "%1 が多すぎます。";
    case TRIM_EMPTY_ELEMENT:
        return "%1 の中身が空です。";
    case UNESCAPED_AMPERSAND:
        return "「&」は「&amp;」と書きます。";
    case UNEXPECTED_END_OF_FILE_ATTR:
        return "%1 の属性の途中で、ページが終わっています。";
    case UNEXPECTED_END_OF_FILE:
        return "%1 が閉じられないまま、ページが終わっています。";
    case UNEXPECTED_ENDTAG_ERR:
    case UNEXPECTED_ENDTAG:
        return "ここにあってはならない </%1> があります。";
    case UNEXPECTED_ENDTAG_IN:
        return "<%2> の中に、ここにあってはならない </%1> があります。";
    case UNEXPECTED_EQUALSIGN:
        return "%1 に余分な「=」があります。ここには属性名が入ります。";
    case UNEXPECTED_GT:
        return "%1 のタグを閉じる「>」がありません。";
    case UNEXPECTED_QUOTEMARK:
        return "%1 に余分な引用符があります。";
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM:
    case UNKNOWN_ELEMENT:
        return "%1 という要素はありません。";
    case UNKNOWN_ENTITY:
        return "\"%1\" という文字参照はありません。「&」だけなら「&amp;」と書きます。";
    case USING_BR_INPLACE_OF:
        return "%1 は <br> と書きます。";
    case VENDOR_SPECIFIC_CHARS:
        return "特定の環境でしか表示されない文字 (文字コード %2) があります。";
    case WHITE_IN_URI:
        return "%1 の URI に空白があります。";
    case XML_DECLARATION_DETECTED:
        return "XML 宣言があります。";
    case XML_ID_SYNTAX:
        return "%1 の ID \"%2\" は XML の書き方です。";
    default:
        return nullptr;
    }
}

// Arguments that are words of libtidy's own, not the page's markup.
QString argumentText(const QString& argument)
{
    static const struct {
        int code;
        const char* japanese;
    } words[] = {
        {STRING_PLAIN_TEXT, "文字"},
        {STRING_XML_DECLARATION, "XML 宣言"},
        {TIDYCUSTOMBLOCKLEVEL_STRING, "ブロック要素"},
        {TIDYCUSTOMEMPTY_STRING, "空要素"},
        {TIDYCUSTOMINLINE_STRING, "インライン要素"},
        {TIDYCUSTOMPRE_STRING, "整形済みの要素"},
    };
    for (const auto& word : words) {
        if (argument == QLatin1String(tidyDefaultString(uint(word.code))))
            return QString::fromUtf8(word.japanese);
    }
    return argument;
}

} // namespace

bool HasTidyMessageText(int code)
{
    return japaneseText(code) != nullptr;
}

QString TidyMessageText(int code, const QStringList& arguments)
{
    const char* text = japaneseText(code);
    if (!text) {
        QString name = QString::number(code);
        const QLatin1StringView key(tidyErrorCodeAsKey(uint(code)));
        if (!key.isEmpty() && key != QLatin1StringView("UNDEFINED"))
            name += u' ' + key;
        return QStringLiteral("マークアップに問題があります (コード %1)。").arg(name);
    }
    QString out = QString::fromUtf8(text);
    // One pass, so that an argument holding "%2" is not read as a place.
    QString result;
    result.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == u'%' && i + 1 < out.size() && out[i + 1] >= u'1' && out[i + 1] <= u'9') {
            const int n = out[i + 1].unicode() - u'1';
            if (n < arguments.size())
                result += argumentText(arguments[n]);
            ++i;
            continue;
        }
        result += out[i];
    }
    return result;
}

} // namespace markup
