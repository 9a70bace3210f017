import type { MontanaTextosEn } from '../pack';
import { MONTANA_IDENTIDAD } from '../identity';

export const en: MontanaTextosEn = {
  nombre: MONTANA_IDENTIDAD.nombres.en,
  vocabulario: {
    vuro: 'Hike',
    vuro_min: 'hike',
    sesion: 'Trail Time',
    terminar: 'End the hike',
    arrancar: 'ready to hit the trail?',
    completar: 'Summited!',
    cronica: 'Trail Log',
    viaje: 'Trail',
    logros: 'Badges',
    elige: ['Which trail today?', "Pick today's hike", 'The trail is waiting'],
    disponible: [
      'Open trail',
      'A breather on the trail',
      'No rush up the mountain',
      'At your own pace',
      'A quiet stretch of trail',
      'Time to wander',
    ],
    toast_ancla: '⛰️ New spot on the map',
    toast_avance: '🥾 You moved down the trail',
    notif_diario_cuerpo: "What's today's adventure?",
    notif_diario_titulo: 'The trail today',
    vm_que_camino: 'Which trail do we take?',
    vm_invita_ajustes: 'Curious about other trails? → Settings',
    vm_tus_logros: 'Your badges',
    logros_titulo: 'Badges',
    viaje_tab_titulo: 'Your {viaje} · {nombre}',
    logro_primera_mision: 'First Mission',
    tema_instalado_fmt: 'Trail "{nombre}" installed and ready to hike.',
    tema_quitado_fmt: 'Trail "{nombre}" taken off the map.',
    reset_historia_btn: 'Restart "{nombre}" from the trailhead…',
    reset_historia_confirm_msg:
      'Send "{nombre}" back to the trailhead? Every step of its trail progress is lost, and this cannot be undone.',
    empujon_desc:
      'The "{arrancar}" nudge finds you as each schedule slot begins. On days without slots, it comes at these hours instead.',
    idioma_tema_desc:
      'The voice of the trail (names, the stories along the Trail). With "System language", a story that lacks that language speaks English (or its first available one).',
    tema_desc:
      'Which trail the app follows: its story, what your daily {fm} is called, and its color. Switching trails never touches your data.',
  },
  objetos: {
    canteen: 'Canteen',
    compass: 'Compass',
    boots: 'Hiking Boots',
    whistle: 'Rescue Whistle',
    map: 'Trail Map',
    rope: 'Climbing Rope',
    flashlight: 'Flashlight',
    firstaid: 'First-Aid Kit',
    hat: 'Sun Hat',
    walkingstick: 'Walking Stick',
    binoculars: 'Binoculars',
    badge: 'Trail Badge',
    firewood: 'Bundle of Firewood',
    sleepingbag: 'Sleeping Bag',
    gloves: 'Warm Gloves',
    snack: 'Trail Mix Bar',
  },
  logros: {
    map_streak: '3-Day Streak',
    gloves_streak: '7-Day Streak',
    longstreak: '14-Day Streak',
    flashlight_tasks: '10 Tasks Done',
    tasks_50: '50 Tasks Done',
    stick_sessions: '10 Trail Sessions',
    sessions_50: '50 Trail Sessions',
    badge_missions: '10 Missions Hiked',
    missions_25: '25 Missions Hiked',
    first_mission: 'First Mission',
    events_10: '10 Events Logged',
    focus_15min: '15-Minute Focus',
    focus_50min: '50-Minute Focus',
    click_eagle: 'Spotted the Eagle',
    click_deer: 'Spotted the Deer',
    first_mood: 'First Mood Check',
    mood_10: '10 Mood Checks',
    mood_25: '25 Mood Checks',
  },
  variables: {
    apariencia_personaje: {
      nombre: 'Appearance',
      desc: 'How your character looks on the trail. Purely visual — change it whenever you want.',
      opciones: { sendero: 'Trail', bosque: 'Forest', cielo: 'Sky' },
    },
  },
  anclas: [
    {
      nombre: 'The Trailhead',
      relato: 'A wooden signpost marks the start of the trail. Lace up your boots: the mountain is waiting.',
    },
    {
      nombre: 'First Sip',
      relato: 'You fill your canteen at a cold spring among the pines. The first sip tastes like a fresh start.',
    },
    {
      nombre: 'Rocky Path',
      relato: 'The dirt gives way to loose stones. Slow and steady: every step finds its footing.',
    },
    {
      nombre: 'Fork in the Woods',
      relato: 'Two paths split under the tall trees. With your compass in hand, you know which way leads up.',
    },
    {
      nombre: 'Tall Pines',
      relato: 'The pines rise so high that their tops vanish into the light. The air smells of resin and shade.',
    },
    {
      nombre: 'Muddy Crossing',
      relato:
        'A stretch of thick mud blocks the way. Good boots turn it into a splashy adventure instead of a problem.',
    },
    {
      nombre: 'Little Bridge',
      relato: 'A small wooden bridge creaks politely as you cross the stream. The water sings underneath.',
    },
    {
      nombre: 'Ranger Cabin',
      relato: "A whistle hangs by the door of the ranger's cabin, just in case. Safety first, then onward.",
    },
    {
      nombre: 'Quiet Grove',
      relato: 'Sunbeams fall through two great tree crowns. Here even your thoughts speak softly.',
    },
    {
      nombre: 'The Rushing Creek',
      relato: "The creek runs fast and bright across the trail. There's more than one way to reach the other side.",
      bifurca: [
        {
          nombre: 'Wade the Creek',
          descripcion: 'Roll up your pants and splash across',
          desbloquea: { apertura: ['Your socks are still drying from the creek'] },
          anclas: [
            {
              nombre: 'Cold Feet, Warm Heart',
              relato: 'The icy water takes your breath away, then makes you laugh. You reach the far bank wide awake.',
            },
          ],
        },
        {
          nombre: 'Hop the Stones',
          descripcion: 'Balance across the big rocks instead',
          desbloquea: { cierre: ['Your balance is better than it was yesterday'] },
          anclas: [
            {
              nombre: 'The Stone Hopper',
              relato: 'Rock to rock, arms out for balance, you cross without a splash. Not a single wet sock.',
            },
          ],
        },
      ],
    },
    {
      nombre: 'Steep Climb',
      relato: 'The trail turns steep and rocky. With a good rope, the hard part becomes the best part.',
    },
    {
      nombre: 'Campsite One',
      relato: 'A flat spot, a ring of stones and a view. Your first camp on the mountain feels like home.',
    },
    {
      nombre: 'Lookout Point',
      relato: 'From the lookout the whole trail unrolls below you. The map in your pack suddenly makes sense.',
    },
    {
      nombre: 'Wildflower Meadow',
      relato:
        'The slope bursts into color, blue and yellow and purple everywhere. The bees hum a trail song of their own.',
    },
    {
      nombre: 'The Dark Tunnel',
      relato: 'An old tunnel cuts through the rock. Your flashlight turns the darkness into just another path.',
    },
    {
      nombre: 'Boulder Field',
      relato: 'Huge boulders lie scattered as if giants had been playing marbles. You pick your way between them.',
    },
    {
      nombre: 'Twisted Ankle',
      relato: 'A wobbly step, a sharp twinge. You patch yourself up, rest a little and carry on, a bit wiser.',
    },
    {
      nombre: 'Waterfall Crossing',
      relato:
        'A waterfall roars between the cliffs, throwing rainbows into the air. The stones are slippery: go slowly.',
    },
    {
      nombre: "Eagle's Ridge",
      relato:
        'Up on the ridge the eagles glide at eye level. Pull your hat down against the sun and follow them through your binoculars.',
    },
    {
      nombre: 'Summit Camp',
      relato:
        'Your badge shines, your sleeping bag is unrolled and the flag flutters over the tent. The world lies at your feet: you made it.',
    },
  ],
  gen: {
    nombre: {
      patrones: ['The {adj} {lugar}', 'The {lugar} of {cosa}'],
      listas: {
        lugar: ['Overlook', 'Switchback', 'Clearing', 'Ridge', 'Meadow', 'Hollow', 'Pass', 'Crest', 'Glade', 'Ledge'],
        adj: ['Sunny', 'Windy', 'Quiet', 'Misty', 'Golden', 'Hidden', 'Mossy', 'Rocky', 'Gentle', 'Lonely'],
        cosa: [
          'the Pines',
          'Wildflowers',
          'the Eagles',
          'the Echoes',
          'the Old Cairns',
          'the Morning Mist',
          'the Marmots',
          'the Wind',
        ],
      },
    },
    relato: {
      patrones: ['{apertura}. {cierre}.', '{momento}.'],
      listas: {
        apertura: [
          'The trail switches back sharply, climbing higher',
          'A cool breeze drifts down from the peaks',
          'Pine needles crunch softly under your boots',
          'The path narrows between two mossy rocks',
          'Birdsong follows you through the trees',
          'The sun breaks through the morning clouds',
          'A wooden marker points the way up',
          'The air smells of resin and damp earth',
          'Far below, the valley opens up like a map',
          'A small stream chatters beside the path',
          'Your steps fall into an easy rhythm',
          'The trees thin out and the sky grows wide',
          'A marmot whistles from somewhere in the rocks',
          'The ground turns from dirt to smooth stone',
        ],
        cierre: [
          'One more step closer to the summit',
          'You pause, breathe deeply and keep going',
          'The mountain feels a little friendlier now',
          'Your backpack feels lighter than before',
          'Somewhere ahead, the next camp is waiting',
          'You take a sip of water and smile',
          'Every step is a small victory',
          'The view is worth every bit of the climb',
          'You leave the spot just as you found it',
          'The trail keeps rising, and so do you',
        ],
        momento: [
          'Some hikes are about the summit; this one is about the walk itself',
          'You sit on a warm rock and watch the clouds drift by',
          'A hawk circles lazily high above the ridge',
          'The only sound is the wind in the pines',
          'You tighten your laces and look up at the path ahead',
          'A little wooden bench invites you to rest for a moment',
          'Wild blueberries grow along the edge of the trail',
          'Sunlight flickers through the branches like a slow dance',
          'You spot the summit in the distance, closer than yesterday',
          'The trail is quiet, and so is your mind',
        ],
      },
    },
  },
};
