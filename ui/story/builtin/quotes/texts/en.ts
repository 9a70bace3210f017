// The quotations are the same fifty in every language, in the same order;
// each line names where the words come from. Many keep the wording of a
// standard English translation (Gummere's Seneca, Legge's Analects, Long's
// and Higginson's Epictetus, Long's Marcus Aurelius, Ross's Aristotle,
// Maude's Tolstoy), lightly modernised; the others render the original
// faithfully.
import { quoteTexts, type QuoteEntry } from '../pack';
import { QUOTES_IDENTIDAD } from '../identity';

const entries: QuoteEntry[] = [
  ['Focus', 'He who is everywhere is nowhere.', 'Seneca'], // Seneca, Letters to Lucilius 2.2
  ['First step', 'A journey of a thousand miles begins with a single step.', 'Lao Tzu'], // Tao Te Ching 64
  ['Persistence', 'Little strokes fell great oaks.', 'Benjamin Franklin'], // Poor Richard's Almanack, 1750
  ['Patience', 'The strongest of all warriors are these two: time and patience.', 'Leo Tolstoy'], // War and Peace, book 10, ch. 16 (Kutuzov)
  ['Practice', 'For the things we have to learn before we can do them, we learn by doing them.', 'Aristotle'], // Nicomachean Ethics 2.1, 1103a
  ['Calm', 'Remember, when the way is steep, to keep an even mind.', 'Horace'], // Odes 2.3.1-2
  ['Habit', 'If you would make anything a habit, do it; if you would not make it a habit, do not do it.', 'Epictetus'], // Discourses 2.18
  ['Rest', 'What lacks its times of rest will not endure; rest restores strength and renews tired limbs.', 'Ovid'], // Heroides 4.89-90
  [
    'Morning',
    'When you rise unwillingly in the morning, think: I am rising to the work of a human being.',
    'Marcus Aurelius',
  ], // Meditations 5.1
  ['Simplicity', 'Our life is frittered away by detail… Simplicity, simplicity, simplicity!', 'Henry David Thoreau'], // Walden, ch. 2, Where I Lived, and What I Lived For
  ['Learning', 'Is it not pleasant to learn with a constant perseverance and application?', 'Confucius'], // Analects 1.1
  [
    'Courage',
    'Our doubts are traitors, and make us lose the good we oft might win by fearing to attempt.',
    'William Shakespeare',
  ], // Measure for Measure 1.4
  ['Time', 'Nothing, Lucilius, is ours, except time.', 'Seneca'], // Seneca, Letters to Lucilius 1.3
  ['Gratitude', 'Gratitude is not only the greatest of virtues, but the parent of all the others.', 'Cicero'], // Pro Plancio 80
  ['Procrastination', 'Procrastination is the thief of time.', 'Edward Young'], // Night-Thoughts, Night I
  ['Planning', 'Plan for the difficult while it is easy; do the great while it is small.', 'Lao Tzu'], // Tao Te Ching 63
  ['Perspective', 'Men are disturbed not by things, but by the views which they take of things.', 'Epictetus'], // Enchiridion 5
  ['Today', 'Seize the day, and put as little trust as you can in tomorrow.', 'Horace'], // Odes 1.11.8
  ['Preparation', 'The mechanic who wishes to do his work well must first sharpen his tools.', 'Confucius'], // Analects 15.10 (Legge 15.9)
  ['Direction', 'When a man does not know what harbour he is making for, no wind is the right wind.', 'Seneca'], // Seneca, Letters to Lucilius 71.3
  ['Presence', 'When I dance, I dance; when I sleep, I sleep.', 'Michel de Montaigne'], // Essays III.13, Of Experience
  ['Action', 'Knowing is not enough; we must apply. Willing is not enough; we must do.', 'Johann Wolfgang von Goethe'], // Wilhelm Meister's Journeyman Years, Reflections in the Spirit of the Wanderers
  ['Growth', 'No great thing is created suddenly, any more than a bunch of grapes or a fig.', 'Epictetus'], // Discourses 1.15
  ['Work', 'Relentless toil conquered all things.', 'Virgil'], // Georgics 1.145-146
  [
    'Concentration',
    'A beginner should not hold two arrows, for relying on the second he grows careless with the first.',
    'Yoshida Kenkō',
  ], // Essays in Idleness 92, an archery master's advice as he tells it
  ['Intention', 'I went to the woods because I wished to live deliberately.', 'Henry David Thoreau'], // Walden, ch. 2, Where I Lived, and What I Lived For
  ['Haste', 'Desire to have things done quickly prevents their being done thoroughly.', 'Confucius'], // Analects 13.17
  ['Self-trust', 'Trust thyself: every heart vibrates to that iron string.', 'Ralph Waldo Emerson'], // Self-Reliance
  ['Worry', 'We suffer more often in imagination than in reality.', 'Seneca'], // Seneca, Letters to Lucilius 13.4
  [
    'Opportunity',
    'There is a tide in the affairs of men, which, taken at the flood, leads on to fortune.',
    'William Shakespeare',
  ], // Julius Caesar 4.3
  ['Beginning', 'He who has begun has half done; dare to be wise.', 'Horace'], // Epistles 1.2.40
  [
    'Resolve',
    'Always bear in mind that your own resolution to succeed is more important than any other one thing.',
    'Abraham Lincoln',
  ], // Letter to Isham Reavis, 5 November 1855
  ['Perfectionism', 'The best is the enemy of the good.', 'Voltaire'], // La Bégueule (1772), opening lines, where he gives it as an Italian sage's
  ['Small gains', 'If you add a little to a little and do this often, soon that little will become great.', 'Hesiod'], // Works and Days 361-362
  ['Control', 'Some things are in our control and others not.', 'Epictetus'], // Enchiridion 1
  [
    'Stillness',
    'All the unhappiness of men comes from one thing: not knowing how to stay quietly in a room.',
    'Blaise Pascal',
  ], // Pensées 139 (Brunschvicg), 136 (Lafuma)
  ['Resilience', 'What does not kill me makes me stronger.', 'Friedrich Nietzsche'], // Twilight of the Idols, Maxims and Arrows 8
  ['Humility', "Never forget the beginner's mind.", 'Zeami'], // Kakyō (A Mirror Held to the Flower)
  ['Determination', 'Carve without stopping, and even metal and stone can be engraved.', 'Xunzi'], // Xunzi 1, Encouraging Learning
  [
    'Thoughts',
    'Such as are your habitual thoughts, such will be the character of your mind; for the soul is dyed by the thoughts.',
    'Marcus Aurelius',
  ], // Meditations 5.16
  ['Mistakes', 'To have faults and not to reform them: this, indeed, should be pronounced having faults.', 'Confucius'], // Analects 15.30 (Legge 15.29)
  ['Enthusiasm', 'Nothing great was ever achieved without enthusiasm.', 'Ralph Waldo Emerson'], // Circles
  ['Reflection', 'The unexamined life is not worth living.', 'Socrates'], // Plato, Apology 38a
  ['Diligence', 'Diligence is the mother of good luck.', 'Benjamin Franklin'], // Poor Richard's Almanack, 1736
  [
    'Effort',
    'The heights by great men reached and kept were not attained by sudden flight.',
    'Henry Wadsworth Longfellow',
  ], // The Ladder of Saint Augustine
  ['Finishing', 'Be as careful at the end as at the beginning, and there will be no failure.', 'Lao Tzu'], // Tao Te Ching 64
  ['Journey', 'To travel hopefully is a better thing than to arrive.', 'Robert Louis Stevenson'], // El Dorado, in Virginibus Puerisque
  ['Flexibility', 'It is a bad plan that admits of no modification.', 'Publilius Syrus'], // Sententiae (Malum est consilium quod mutari non potest)
  ['Health', 'You should pray for a healthy mind in a healthy body.', 'Juvenal'], // Satires 10.356
  ['Progress', 'Each day is the pupil of the day before.', 'Publilius Syrus'], // Sententiae (Discipulus est prioris posterior dies)
];

export const en = quoteTexts(
  QUOTES_IDENTIDAD.nombres.en,
  {
    cronica: 'Quote Log',
    diario: 'Notes',
    viaje: 'Quotes',
    logros: 'Milestones',
    buscar_diario_title: 'Search your notes',
    vm_tus_logros: 'Your milestones',
  },
  entries,
);
