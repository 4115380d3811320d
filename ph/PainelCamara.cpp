/*
 * Keeps running counts of half carcasses, so that a change in one row costs a subtraction and an
 * addition instead of a recount. Carregar rebuilds the counts from the full list; AtualizarItem
 * takes the old row out and puts the new one in through soma, and notes the time of a new reading.
 * LeiturasPorMinuto drops the times that have left the window.
 */
#include "ph/PainelCamara.h"

#include <algorithm>
#include <chrono>
#include <cmath>

int TPainelCamara::Classe(double ph)
{
    // Rounding comes first so that binary fractions cannot shift a class: 5.249 becomes 525 and
    // goes to class 1. 7.00 gives (700 - 520) / 5 = 36, which min brings back to 35.
    const long long centesimos = std::llround(ph * 100.0);
    if (centesimos < kPHInicialCentesimos)
        return kAbaixo;
    if (centesimos > kPHFinalCentesimos)
        return kAcima;
    return std::min(int((centesimos - kPHInicialCentesimos) / kLarguraCentesimos), kClasses - 1);
}

double TPainelCamara::InicioClasse(int classe)
{
    return (kPHInicialCentesimos + classe * kLarguraCentesimos) / 100.0;
}

TPainelCamara::TPainelCamara(Relogio relogio)
    : m_relogio(relogio ? std::move(relogio) : Relogio([] {
          return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
      }))
{
}

// sinal is +1 to count a row and -1 to take it out. Taking out needs the very values that were
// counted, or the totals drift.
void TPainelCamara::soma(const TItemPainel &item, int sinal)
{
    if (item.ph) {
        m_comPH += sinal;
        const int classe = Classe(*item.ph);
        if (classe == kAbaixo)
            m_abaixo += sinal;
        else if (classe == kAcima)
            m_acima += sinal;
        else
            m_classes[size_t(classe)] += sinal;
        if (std::llround(*item.ph * 100.0) >= kRiscoCentesimos)
            m_risco += sinal;
    }
    if (item.pesado)
        m_pesadas += sinal;
    // Entries that fall to zero go, so that a status or destination no half holds any more is not shown.
    const auto conta = [sinal](auto &mapa, const auto &chave) {
        const auto it = mapa.try_emplace(chave, 0).first;
        it->second += sinal;
        if (it->second == 0)
            mapa.erase(it);
    };
    conta(m_porStatus, item.status);
    if (item.destino != 0)
        conta(m_porDestino, item.destino);
}

void TPainelCamara::Carregar(std::vector<TItemPainel> itens)
{
    // The reading times are left alone, so the rate survives a reload.
    m_itens = std::move(itens);
    m_comPH = m_pesadas = m_abaixo = m_acima = m_risco = 0;
    m_classes.fill(0);
    m_porStatus.clear();
    m_porDestino.clear();
    for (const TItemPainel &item : m_itens)
        soma(item, +1);
}

void TPainelCamara::AtualizarItem(int linha, const TItemPainel &item)
{
    if (linha < 0 || linha >= Metades())
        return;
    TItemPainel &antes = m_itens[size_t(linha)];
    // Compared before antes is overwritten. 5.801 after 5.80 is no new reading, nor is a cleared
    // pH.
    if (item.ph && (!antes.ph || std::llround(*antes.ph * 100.0) != std::llround(*item.ph * 100.0)))
        m_leituras.push_back(m_relogio());
    soma(antes, -1);
    antes = item;
    soma(antes, +1);
}

std::int64_t TPainelCamara::DestinoPredominante() const
{
    const auto maior = std::max_element(m_porDestino.begin(), m_porDestino.end(),
                                        [](const auto &a, const auto &b) { return a.second < b.second; });
    return maior == m_porDestino.end() ? 0 : maior->first;
}

double TPainelCamara::LeiturasPorMinuto() const
{
    const std::int64_t agora = m_relogio();
    // The oldest times are in front, so the loop can stop at the first one still inside the
    // window.
    while (!m_leituras.empty() && m_leituras.front() <= agora - kJanelaMs)
        m_leituras.pop_front();
    return double(m_leituras.size()) / double(kJanelaMs / 60000);
}
