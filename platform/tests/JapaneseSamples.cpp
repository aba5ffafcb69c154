/*
 * Holds a fixed table of Japanese texts tagged by kind, with two helpers that sort a text by its
 * length. To place a sample, pass its utf8 to CharacterCount and the result to BandOf, which gives
 * an index into kBandFirst and kBandLast, or kLengthBands when no band fits. Lengths are in
 * characters, not bytes: 東京 takes 6 bytes but counts as 2, so it lands in band 0, where its byte
 * length would put it in band 1 without any error. The table is the only state, and it stays
 * constant once built.
 */
#include "platform/tests/JapaneseSamples.h"

namespace platform::testing {

// Written for these tests; each is held as UTF-8 and made into each code page through iconv.
const std::vector<JapaneseSample>& JapaneseSamples() {
    // Built on the first call and kept until the program ends; the language makes that first call
    // safe from several threads at once. The views point at string literals, which live as long as
    // the program, so a copied sample stays valid. Adjacent literals in a row join into one text
    // with nothing between them, so a line break here adds no character. Kind doesn't fix the
    // length: the Place with 〒530-0001 has 37 characters (band 2), while the Sentence 明日は晴れ。 has 6
    // (band 1). A new text needs 2 to 200 characters to fall in a band.
    static const std::vector<JapaneseSample> samples = {
        {SampleKind::Place, "東京"},
        {SampleKind::Place, "大阪"},
        {SampleKind::Place, "京都"},
        {SampleKind::Place, "札幌"},
        {SampleKind::Place, "那覇"},
        {SampleKind::Place, "横浜"},
        {SampleKind::Place, "名古屋"},
        {SampleKind::Place, "神戸市"},
        {SampleKind::Place, "福岡県"},
        {SampleKind::Place, "広島"},
        {SampleKind::Place, "金沢市"},
        {SampleKind::Place, "長崎"},
        {SampleKind::Place, "函館"},
        {SampleKind::Place, "新宿駅"},
        {SampleKind::Place, "渋谷区"},
        {SampleKind::Place, "鹿児島"},
        {SampleKind::Place, "宇都宮"},
        {SampleKind::Place, "富士山"},
        {SampleKind::Place, "軽井沢"},
        {SampleKind::Place, "箱根湯本"},
        {SampleKind::Place, "日光東照宮"},
        {SampleKind::Place, "奈良公園"},
        {SampleKind::Place, "道後温泉"},
        {SampleKind::Place, "青森県弘前市"},
        {SampleKind::Place, "沖縄県石垣市"},
        {SampleKind::Place, "北海道札幌市中央区"},
        {SampleKind::Place, "東京都千代田区丸の内一丁目"},
        {SampleKind::Place, "大阪府大阪市北区梅田三丁目"},
        {SampleKind::Place, "京都市東山区清水寺"},
        {SampleKind::Place, "神奈川県鎌倉市雪ノ下"},
        {SampleKind::Place, "〒060-0001 北海道札幌市中央区北一条西二丁目"},
        {SampleKind::Place, "〒530-0001 大阪府大阪市北区梅田1-1-3 大阪駅前第3ビル12階"},
        {SampleKind::Word, "はい"},
        {SampleKind::Word, "こんにちは"},
        {SampleKind::Word, "ありがとう"},
        {SampleKind::Word, "日本語"},
        {SampleKind::Word, "カタカナ"},
        {SampleKind::Word, "漢字"},
        {SampleKind::Word, "よろしくお願いします"},
        {SampleKind::Word, "ｱｲｳｴｵ"},
        {SampleKind::Word, "ｺﾝﾋﾟｭｰﾀｰ"},
        {SampleKind::Word, "ﾃﾞｰﾀﾍﾞｰｽ"},
        {SampleKind::Subject, "【重要】会議日程の変更について"},
        {SampleKind::Subject, "Re: 見積書の送付のお願い"},
        {SampleKind::Subject, "お問い合わせありがとうございます"},
        {SampleKind::Subject, "[info] 新製品発表会のご案内"},
        {SampleKind::Subject, "明日の打ち合わせの件"},
        {SampleKind::Subject, "【至急】サーバー停止のお知らせ（3月15日）"},
        {SampleKind::Subject, "Fw: 忘年会の出欠確認"},
        {SampleKind::Subject, "ご注文の商品を発送いたしました"},
        {SampleKind::Subject, "パスワード再設定のご案内"},
        {SampleKind::Subject, "週報 第12週 開発部 山田"},
        {SampleKind::Subject, "Re: Re: 請求書の件について"},
        {SampleKind::Subject, "セミナー参加申込み受付完了のお知らせ"},
        {SampleKind::Subject, "｢ｷｬﾝﾍﾟｰﾝ｣ご当選のお知らせ"},
        {SampleKind::Subject, "年末年始休業のお知らせ"},
        {SampleKind::Subject, "【ﾒﾙﾏｶﾞ】今週のおすすめ商品"},
        {SampleKind::Subject, "定例会議の議事録を送ります"},
        {SampleKind::Subject, "[ML:0123] 次回の勉強会について"},
        {SampleKind::Subject, "お振込み確認のご連絡"},
        {SampleKind::Subject, "新年のご挨拶"},
        {SampleKind::Subject, "Re: 資料の件、承知しました"},
        {SampleKind::Sentence, "今日はいい天気ですね。"},
        {SampleKind::Sentence, "駅の改札を出て左に曲がってください。"},
        {SampleKind::Sentence, "お世話になっております。営業部の佐藤です。"},
        {SampleKind::Sentence, "本日の会議は午後三時から第二会議室で行います。"},
        {SampleKind::Sentence, "雨が降りそうなので、傘を持って出かけましょう。"},
        {SampleKind::Sentence, "この度は弊社製品をお買い上げいただき、誠にありがとうございます。"},
        {SampleKind::Sentence,
         "申し訳ございませんが、ご指定の商品は現在在庫切れとなっております。入荷まで今しば"
         "らくお待ちください。"},
        {SampleKind::Sentence,
         "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじ"
         "めじめした所でニャーニャー泣いていた事だけは記憶している。"},
        {SampleKind::Sentence,
         "春はあけぼの。やうやう白くなりゆく山ぎは、少しあかりて、紫だちたる雲のほそくたな"
         "びきたる。"},
        {SampleKind::Sentence,
         "先日はお忙しいところお時間をいただき、ありがとうございました。ご提案いただいた内"
         "容について社内で検討した結果、ぜひ進めさせていただきたいと考えております。"},
        {SampleKind::Sentence,
         "京都駅から市バスに乗って約二十分、清水道で降りて坂を上ると清水寺に着きます。"},
        {SampleKind::Sentence, "週末は家族で温泉に行く予定です。"},
        {SampleKind::Sentence,
         "パソコンの電源が入らない場合は、まずコンセントが抜けていないか確認してください。"},
        {SampleKind::Sentence,
         "新しいプロジェクトの開始に伴い、来月から担当者が変更になります。後任は開発部の鈴"
         "木が務めますので、今後ともよろしくお願いいたします。"},
        {SampleKind::Sentence,
         "昨夜から降り続いた雪のため、東北新幹線は始発から運転を見合わせています。"},
        {SampleKind::Sentence,
         "会員登録が完了しました。ログインには登録したメールアドレスとパスワードを使用して"
         "ください。"},
        {SampleKind::Sentence,
         "図書館の開館時間は午前九時から午後八時までです。毎週月曜日と祝日の翌日は休館日と"
         "なります。"},
        {SampleKind::Sentence, "彼は静かに窓の外を眺めながら、遠い故郷の山々を思い出していた。"},
        {SampleKind::Sentence,
         "東京都内の今日の最高気温は三十五度を超え、今年一番の暑さとなりました。熱中症に十"
         "分注意してください。"},
        {SampleKind::Sentence,
         "このメールは送信専用アドレスから配信されています。ご返信いただいてもお答えできま"
         "せんのでご了承ください。"},
        {SampleKind::Sentence,
         "ご予約の確認：二〇二四年五月三日（金）十八時、四名様、窓側のお席をご用意しており"
         "ます。"},
        {SampleKind::Sentence,
         "古い町並みが残る川越は、小江戸と呼ばれ、週末になると多くの観光客でにぎわいます。"
         "名物の芋菓子を食べながら蔵造りの通りを歩くのが楽しみです。"},
        {SampleKind::Sentence,
         "ソフトウェアの更新が利用可能です。今すぐ再起動してインストールしますか。"},
        {SampleKind::Sentence,
         "山田様　いつもお世話になっております。先ほどお電話でお話しした件につきまして、詳"
         "細をまとめた資料を添付いたしましたので、ご確認のほどよろしくお願い申し上げます。"
         "ご不明な点がございましたら、お気軽にお問い合わせください。"},
        {SampleKind::Sentence, "電車が遅れているため、到着が十分ほど遅れます。"},
        {SampleKind::Sentence,
         "子供の頃、夏休みになると毎年祖父母の家に遊びに行き、近くの川で魚を釣ったり、裏山"
         "で虫を捕まえたりして過ごしました。夜になると縁側で西瓜を食べながら花火を眺めたも"
         "のです。今でもあの頃の景色をはっきりと覚えています。"},
        {SampleKind::Sentence,
         "ｺﾝﾋﾟｭｰﾀｰのﾒﾓﾘが不足しています。ほかのｱﾌﾟﾘｹｰｼｮﾝを終了してください。"},
        {SampleKind::Sentence, "明日は晴れ。"},
        {SampleKind::Sentence,
         "第一条　この規則は、職員の勤務時間、休日及び休暇に関し必要な事項を定めるものとす"
         "る。"},
        {SampleKind::Sentence,
         "お客様各位　平素は格別のご高配を賜り、厚く御礼申し上げます。さて、誠に勝手ながら"
         "、下記の期間を夏季休業とさせていただきます。休業期間中にいただいたお問い合わせに"
         "つきましては、休業明けより順次対応いたします。皆様にはご不便をおかけいたしますが"
         "、何卒ご理解賜りますようお願い申し上げます。"},
        {SampleKind::Sentence,
         "本製品をご使用になる前に、この取扱説明書をよくお読みください。誤った使い方をする"
         "と、火災や感電、けがの原因となることがあります。お読みになった後は、いつでも見ら"
         "れる場所に大切に保管してください。なお、製品の仕様は改良のため予告なく変更するこ"
         "とがあります。"},
        {SampleKind::Sentence,
         "駅前の商店街は、昔ながらの八百屋や魚屋、豆腐屋が軒を連ね、夕方になると買い物客で"
         "大変にぎわいます。最近では若い人たちが開いた喫茶店や雑貨屋も増え、古さと新しさが"
         "入り混じった独特の雰囲気が生まれています。"},
        {SampleKind::Sentence,
         "来週の月曜日から金曜日まで、社内システムの保守作業を行います。作業中は一部の機能"
         "がご利用いただけなくなります。作業時間は毎日午後十時から翌午前六時までを予定して"
         "おります。ご迷惑をおかけしますが、ご協力をお願いいたします。"},
        {SampleKind::Sentence,
         "富士山は日本で最も高い山で、標高は三七七六メートルです。夏の登山シーズンには、毎"
         "年二十万人以上の人々が頂上を目指して登ります。山頂から見るご来光は格別で、多くの"
         "登山者が夜中に山小屋を出発して日の出を待ちます。"},
        {SampleKind::Sentence,
         "拝啓　初秋の候、貴社ますますご清栄のこととお喜び申し上げます。平素は格別のお引き"
         "立てをいただき、厚く御礼申し上げます。さて、このたび弊社は本社を下記の住所に移転"
         "することとなりました。これを機に社員一同、より一層の努力をいたす所存でございます"
         "。"},
        {SampleKind::Sentence,
         "北海道の冬は長く厳しいですが、雪景色の美しさは格別です。二月に開かれる雪まつりに"
         "は国内外から多くの観光客が訪れ、大通公園に並ぶ大小さまざまな雪像や氷の彫刻を楽し"
         "みます。"},
        {SampleKind::Sentence, "新しい社員食堂が三階にオープンしました。"},
        {SampleKind::Sentence, "申込書に必要事項をご記入の上、受付窓口までご提出ください。"},
        {SampleKind::Sentence, "ご利用ありがとうございました。またのお越しをお待ちしております。"},
    };
    // The same vector comes back by reference on each call, so nothing is copied and references to
    // its elements stay good between calls.
    return samples;
}

// Counts code points by counting the bytes that start one, without decoding them. The input has to
// be well-formed UTF-8, since nothing here checks it; empty text gives 0. A half-width sound mark
// is a code point of its own, so ﾃﾞｰﾀﾍﾞｰｽ counts as 8 although it reads like the six characters of
// データベース.
std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    // Continuation bytes have the top bits 10, so masking with 0xC0 leaves 0x80 for them and
    // something else for ASCII and lead bytes. The comparison adds 1 or 0. For 東, the bytes E6 9D
    // B1 mask to C0, 80, 80 and add 1 in total. The inner parentheses matter because != binds
    // tighter than &.
    for (const char b : utf8) count += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return count;
}

// Takes a count from CharacterCount. The bands meet without gaps or overlaps, so a count from 2 to
// 200 has exactly one band.
std::size_t BandOf(std::size_t characters) {
    // Both ends are inclusive. For 16, band 0 ends at 5 and band 1 at 15, so the loop goes on to
    // band 2, which starts at 16. A change to one band's limits has to move its neighbour's too,
    // or some counts would match no band or the lower of two.
    for (std::size_t band = 0; band < kLengthBands; ++band)
        if (characters >= kBandFirst[band] && characters <= kBandLast[band]) return band;
    // Reached for 0 and 1 as well as for counts above 200. The value is one past the last valid
    // index, so compare it with kLengthBands before using it on an array.
    return kLengthBands;
}

}  // namespace platform::testing
