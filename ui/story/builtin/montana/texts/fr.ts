import type { MontanaTextosGenero } from '../pack';
import { MONTANA_IDENTIDAD } from '../identity';

export const fr: MontanaTextosGenero = {
  nombre: MONTANA_IDENTIDAD.nombres.fr,
  vocabulario: {
    vuro: 'Randonnée',
    vuro_min: 'randonnée',
    sesion: 'Marche',
    terminar: 'Terminer la randonnée',
    arrancar: 'on prend le sentier ?',
    completar: 'Sommet atteint !',
    cronica: 'Carnet de route',
    viaje: 'Sentier',
    logros: 'Badges',
    elige: ['Quel sentier aujourd’hui ?', 'Choisis la randonnée du jour', 'Le sentier t’attend'],
    disponible: [
      'Sentier libre',
      'Une pause sur le sentier',
      'Sans se presser vers le sommet',
      'À ton pas',
      'Un tronçon tranquille',
      'Le temps de flâner',
    ],
    toast_ancla: '⛰️ Nouvel endroit sur la carte',
    toast_avance: '🥾 Tu as avancé sur le sentier',
    notif_diario_cuerpo: 'Quelle est l’aventure du jour ?',
    notif_diario_titulo: 'Le sentier du jour',
    vm_que_camino: 'Quel sentier prend-on ?',
    vm_invita_ajustes: 'Envie d’autres sentiers ? → Réglages',
    vm_tus_logros: 'Tes badges',
    logros_titulo: 'Badges',
    viaje_tab_titulo: 'Ton sentier · {nombre}',
    logro_primera_mision: 'Première randonnée',
  },
  objetos: {
    canteen: 'Gourde',
    compass: 'Boussole',
    boots: 'Chaussures de rando',
    whistle: 'Sifflet de secours',
    map: 'Carte du sentier',
    rope: 'Corde d’escalade',
    flashlight: 'Lampe torche',
    firstaid: 'Trousse de secours',
    hat: 'Chapeau de soleil',
    walkingstick: 'Bâton de marche',
    binoculars: 'Jumelles',
    badge: 'Insigne du sentier',
    firewood: 'Fagot de bois',
    sleepingbag: 'Sac de couchage',
    gloves: 'Gants bien chauds',
    snack: 'Barre de fruits secs',
  },
  logros: {
    map_streak: 'Série de 3 jours',
    gloves_streak: 'Série de 7 jours',
    longstreak: 'Série de 14 jours',
    flashlight_tasks: '10 tâches faites',
    tasks_50: '50 tâches faites',
    stick_sessions: '10 marches',
    sessions_50: '50 marches',
    badge_missions: '10 randonnées',
    missions_25: '25 randonnées',
    first_mission: 'Première randonnée',
    events_10: '10 événements notés',
    focus_15min: 'Marche de 15 minutes',
    focus_50min: 'Marche de 50 minutes',
    click_eagle: 'Aigle repéré',
    click_deer: 'Cerf repéré',
    first_mood: 'Première humeur notée',
    mood_10: '10 humeurs notées',
    mood_25: '25 humeurs notées',
  },
  variables: {
    apariencia_personaje: {
      nombre: 'Apparence',
      desc: 'L’allure de ton personnage sur le sentier. Purement visuel — change-la quand tu veux.',
      opciones: { sendero: 'Sentier', bosque: 'Forêt', cielo: 'Ciel' },
    },
  },
  anclas: [
    {
      nombre: 'Le départ du sentier',
      relato: 'Un poteau en bois marque le début du sentier. Lace tes chaussures : la montagne t’attend.',
    },
    {
      nombre: 'La première gorgée',
      relato:
        'Tu remplis ta gourde à une source fraîche parmi les pins. La première gorgée a le goût d’un nouveau départ.',
    },
    {
      nombre: 'Le chemin caillouteux',
      relato: 'La terre laisse place aux cailloux. Doucement mais sûrement : chaque pas trouve son appui.',
    },
    {
      nombre: 'La bifurcation dans les bois',
      relato: 'Deux chemins se séparent sous les grands arbres. Boussole en main, tu sais lequel monte.',
    },
    {
      nombre: 'Les grands pins',
      relato: 'Les pins montent si haut que leurs cimes se perdent dans la lumière. Ça sent la résine et l’ombre.',
    },
    {
      nombre: 'Le passage boueux',
      relato:
        'Une bande de boue épaisse barre le chemin. Avec de bonnes chaussures, ce n’est plus un problème mais une aventure pleine d’éclaboussures.',
    },
    {
      nombre: 'Le petit pont',
      relato: 'Un petit pont de bois grince discrètement quand tu traverses le ruisseau. En dessous, l’eau chante.',
    },
    {
      nombre: 'La cabane du garde',
      relato:
        'Un sifflet pend à la porte de la cabane du garde forestier, au cas où. La sécurité d’abord, puis on continue.',
    },
    {
      nombre: 'Le bosquet paisible',
      relato: 'Des rayons de soleil tombent entre deux grandes frondaisons. Ici, même les pensées parlent tout bas.',
    },
    {
      nombre: 'Le torrent',
      relato:
        'Le torrent traverse le sentier, rapide et scintillant. Il y a plus d’une façon de passer de l’autre côté.',
      bifurca: [
        {
          nombre: 'Traverser à gué',
          descripcion: 'Retrousse ton pantalon et traverse en pataugeant',
          desbloquea: { apertura: ['Tes chaussettes sèchent encore après le torrent'] },
          anclas: [
            {
              nombre: 'Pieds gelés, cœur chaud',
              relato: 'L’eau glacée te coupe le souffle, puis te fait rire. Tu atteins l’autre rive bien réveillé.',
            },
          ],
        },
        {
          nombre: 'Sauter de pierre en pierre',
          descripcion: 'Traverse plutôt en équilibre sur les gros rochers',
          desbloquea: { cierre: ['Ton équilibre est meilleur qu’hier'] },
          anclas: [
            {
              nombre: 'Le sauteur de pierres',
              relato:
                'De rocher en rocher, les bras écartés, tu traverses sans une éclaboussure. Pas une chaussette mouillée.',
            },
          ],
        },
      ],
    },
    {
      nombre: 'La montée raide',
      relato: 'Le sentier devient raide et rocailleux. Avec une bonne corde, le plus dur devient le meilleur moment.',
    },
    {
      nombre: 'Le premier bivouac',
      relato:
        'Un coin plat, un cercle de pierres et une vue. Ton premier campement sur la montagne, c’est déjà un peu chez toi.',
    },
    {
      nombre: 'Le belvédère',
      relato:
        'Depuis le belvédère, tout le sentier se déroule sous tes pieds. Soudain, la carte de ton sac prend tout son sens.',
    },
    {
      nombre: 'La prairie fleurie',
      relato:
        'La pente se couvre de couleurs : du bleu, du jaune et du violet partout. Les abeilles bourdonnent leur propre chanson.',
    },
    {
      nombre: 'Le tunnel obscur',
      relato: 'Un vieux tunnel traverse la roche. Ta lampe torche fait de l’obscurité un chemin comme un autre.',
    },
    {
      nombre: 'Le champ de rochers',
      relato:
        'D’énormes rochers sont éparpillés, comme si des géants avaient joué aux billes. Tu te fraies un chemin entre eux.',
    },
    {
      nombre: 'La cheville tordue',
      relato:
        'Un pas de travers, un pincement vif. Tu te fais un bandage, tu te reposes un peu et tu repars, un peu plus sage.',
    },
    {
      nombre: 'Le passage de la cascade',
      relato:
        'Une cascade gronde entre les falaises et lance des arcs-en-ciel dans l’air. Les pierres glissent : vas-y doucement.',
    },
    {
      nombre: 'La crête des aigles',
      relato:
        'Sur la crête, les aigles planent à hauteur de tes yeux. Enfonce ton chapeau contre le soleil et suis-les aux jumelles.',
    },
    {
      nombre: 'Le camp du sommet',
      relato:
        'Ton insigne brille, ton sac de couchage est déroulé et le drapeau flotte au-dessus de la tente. Le monde est à tes pieds : tu as réussi.',
    },
  ],
  gen: {
    nombre: {
      patrones: ['Le {lugarM} {adjM}', 'La {lugarF} {adjF}', 'Le {lugarM} de {cosa}', 'La {lugarF} de {cosa}'],
      listas: {
        // Every name begins with a consonant: "Le" and "La" never elide.
        lugarM: ['col', 'sentier', 'belvédère', 'vallon', 'plateau'],
        lugarF: ['crête', 'clairière', 'prairie', 'combe', 'falaise'],
        adjM: ['ensoleillé', 'venteux', 'paisible', 'brumeux', 'caché'],
        adjF: ['ensoleillée', 'venteuse', 'paisible', 'brumeuse', 'cachée'],
        // With their own article, so that "de" never needs to contract.
        cosa: ['l’aigle', 'la brume', 'l’aube', 'la source', 'la forêt', 'l’écho', 'la marmotte', 'la lune'],
      },
    },
    relato: {
      patrones: ['{apertura}. {cierre}.', '{momento}.'],
      listas: {
        apertura: [
          'Le sentier fait un lacet serré et continue de monter',
          'Une brise fraîche descend des sommets',
          'Les aiguilles de pin craquent sous tes chaussures',
          'Le chemin se resserre entre deux rochers moussus',
          'Le chant des oiseaux t’accompagne entre les arbres',
          'Le soleil perce les nuages du matin',
          'Un poteau en bois indique le chemin vers le haut',
          'L’air sent la résine et la terre humide',
          'Tout en bas, la vallée s’ouvre comme une carte',
          'Un petit ruisseau gazouille au bord du chemin',
          'Tes pas trouvent un rythme tranquille',
          'Les arbres s’espacent et le ciel s’élargit',
          'Une marmotte siffle quelque part dans les rochers',
          'La terre du chemin devient de la roche lisse',
        ],
        cierre: [
          'Encore un pas vers le sommet',
          'Tu t’arrêtes, tu respires à fond et tu repars',
          'La montagne semble un peu plus accueillante maintenant',
          'Ton sac te paraît plus léger qu’avant',
          'Plus loin, le prochain campement t’attend',
          'Tu bois une gorgée d’eau et tu souris',
          'Chaque pas est une petite victoire',
          'La vue vaut chaque mètre de montée',
          'Tu laisses l’endroit comme tu l’as trouvé',
          'Le sentier continue de monter, et toi aussi',
        ],
        momento: [
          'Certaines randonnées sont faites pour le sommet ; celle-ci, pour la marche elle-même',
          'Tu t’assois sur un rocher tiède et regardes passer les nuages',
          'Un faucon tournoie sans hâte bien au-dessus de la crête',
          'Le seul bruit est celui du vent dans les pins',
          'Tu resserres tes lacets et regardes le chemin qui t’attend',
          'Un petit banc en bois t’invite à te reposer un instant',
          'Des myrtilles sauvages poussent au bord du sentier',
          'La lumière du soleil danse lentement entre les branches',
          'Tu aperçois le sommet au loin, plus proche qu’hier',
          'Le sentier est silencieux, et ton esprit aussi',
        ],
      },
    },
  },
};
