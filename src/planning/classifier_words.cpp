// The effort keyword tables, one block per interface language in the order
// es, en, pt, fr, de, ja, ko. A word two languages share stands under both.
#include <array>

#include "classifier.h"

namespace nuvel::planning {
namespace {

// One line of words per language and the languages in a fixed order: the
// tables keep their own layout.
// clang-format off
constexpr std::array<std::string_view, 111> kHigh = {
    // es
    "informe", "proyecto", "preparar", "escribir", "estudiar", "planificar", "diseñar", "documento", "present",
    "ensayo", "investigar", "revisar", "redactar", "analizar", "organizar", "memoria", "tesis",
    // en
    "report", "project", "prepare", "write", "study", "plan", "design", "document", "essay", "research", "review",
    "draft", "analyze", "organize", "thesis",
    // pt
    "relatório", "projeto", "escrever", "estudar", "planejar", "planear", "projetar", "apresent", "ensaio",
    "pesquisar", "revisar", "redigir", "analisar", "organizar", "memória", "tese",
    // fr
    "rapport", "projet", "préparer", "écrire", "étudier", "planifier", "concevoir", "document", "présent",
    "dissertation", "rechercher", "réviser", "rédiger", "analyser", "organiser", "mémoire", "thèse",
    // de
    "bericht", "projekt", "vorbereiten", "schreiben", "lernen", "planen", "entwerfen", "dokument", "präsentieren",
    "aufsatz", "recherchieren", "überprüfen", "verfassen", "analysieren", "organisieren", "abschlussarbeit",
    // ja
    "報告書", "プロジェクト", "準備", "執筆", "勉強", "計画", "デザイン", "資料", "発表", "レポート", "調査",
    "見直し", "分析", "整理", "論文",
    // ko
    "보고서", "프로젝트", "준비", "작성", "공부", "계획", "디자인", "문서", "발표", "에세이", "조사", "검토",
    "분석", "정리", "논문",
};

constexpr std::array<std::string_view, 126> kLow = {
    // es
    "llamar", "llama", "responder", "enviar", "mandar", "comprar", "pagar", "recoger", "tirar", "regar", "sacar",
    "avisar", "confirmar", "agendar", "mensaje", "correo", "email", "cita", "reservar", "apuntar", "rápid",
    // en
    "call", "reply", "respond", "send", "buy", "pay", "pick up", "throw away", "water", "take out", "notify",
    "confirm", "schedule", "message", "mail", "appointment", "book", "note down", "quick",
    // pt
    "ligar", "chamar", "responder", "enviar", "mandar", "comprar", "pagar", "buscar", "jogar fora", "regar",
    "avisar", "confirmar", "agendar", "mensagem", "correio", "consulta", "reservar", "anotar", "rápid",
    // fr
    "appeler", "répondre", "envoyer", "acheter", "payer", "récupérer", "jeter", "arroser", "sortir", "prévenir",
    "confirmer", "programmer", "message", "courriel", "rendez-vous", "réserver", "noter", "rapide",
    // de
    "anrufen", "antworten", "senden", "schicken", "kaufen", "bezahlen", "abholen", "wegwerfen", "gießen",
    "rausbringen", "benachrichtigen", "bestätigen", "termin", "nachricht", "reservieren", "notieren", "schnell",
    // ja
    "電話", "返信", "送る", "買う", "支払う", "受け取る", "捨てる", "水やり", "出す", "知らせる", "確認", "予定",
    "メッセージ", "メール", "予約", "メモ", "急ぎ",
    // ko
    "전화", "답장", "보내다", "구매", "결제", "픽업", "버리다", "물주기", "알리다", "확인", "예약", "메시지",
    "이메일", "메모", "빠른",
};
// clang-format on

}  // namespace

std::span<const std::string_view> high_effort_words() { return kHigh; }
std::span<const std::string_view> low_effort_words() { return kLow; }

}  // namespace nuvel::planning
